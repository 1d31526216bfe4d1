#pragma once

#include <QLabel>

namespace vexa::ui {

// A static text that tests and people can find by name, like every other control.
inline QLabel *NamedLabel(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    return label;
}

} // namespace vexa::ui
