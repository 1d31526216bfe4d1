/*
 * Gives the external interface base its defaulted virtual destructor.
 */
#include "extinterface.h"

CExtInterface::~CExtInterface() = default;
