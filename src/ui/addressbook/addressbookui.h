#pragma once

#include "addressbook/usergrp.h"

#include <QStringList>
#include <vector>

class CBaseAddrBkManager;
class CShadeButton;
class QTimer;
class QWidget;

namespace vexa::ui {

// The address book engine, asked of the resource handler at each use.
CBaseAddrBkManager &AddressBook();

// Every group, sorted by name as the sorted group lists show them.
std::vector<CUserGrp> GroupsByName();

// The contact and group pages' edit buttons: shaded, with their icon pairs, and enabled by
// whether a contact or group is shown (Add off, Delete and Update on) or a new one is begun.
// Pages without a search button leave it null.
struct EditButtons
{
    CShadeButton *add, *remove, *update, *clear, *search;
};
void StyleEditButtons(const EditButtons &buttons);
void SetEditButtons(const EditButtons &buttons, bool itemShown);

// A file chosen in the program's own file dialog (named objectName for tests): an existing file
// to read, or one to write (with the default suffix); empty when the user cancelled.
QString ChooseFile(QWidget *parent, const QString &caption, const QString &objectName,
                   const QStringList &filters, bool save, const QString &defaultSuffix = {});

// The 10-minute refresh of the pages, only on the server address book.
void StartServerRefresh(QTimer &timer);
inline constexpr int ServerRefreshMs = 600000;

} // namespace vexa::ui
