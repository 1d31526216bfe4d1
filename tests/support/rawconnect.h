#pragma once

namespace vexa::test {

// A plain TCP connection to a port on 127.0.0.1, as a stranger's program would open one: the
// descriptor, or -1 when the connection fails. The caller closes it.
int RawConnect(unsigned port);

} // namespace vexa::test
