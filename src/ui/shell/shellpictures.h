#pragma once

#include <QIcon>
#include <QPixmap>

namespace vexa::ui {

// The program's pictures, drawn in code: the program icon (128), the new-SMS icon (419) and the
// splash pictures (140, 503 by 309 pixels; 312, the splash dialog's, 400 by 300). A null pixmap
// for an id that has no picture.
QIcon ProgramIcon();
QIcon NewSMSIcon();
QPixmap ShellPicture(int id);

} // namespace vexa::ui
