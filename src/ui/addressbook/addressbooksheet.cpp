#include "addressbooksheet.h"

#include "addressbookpictures.h"

#include <QTabBar>

using vexa::ui::AddressBookTab;

CAddressBookSheet::CAddressBookSheet(QWidget *parent, int selectPage) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("addressBookSheet"));
    m_contactPage.setObjectName(QStringLiteral("contactPage"));
    m_groupPage.setObjectName(QStringLiteral("groupPage"));
    // Tab texts are the pages' captions; the pictures are 14 x 14.
    m_tabFont = QFont(QStringLiteral("Arial"));
    m_tabFont.setPixelSize(14);
    m_tabFont.setWeight(QFont::ExtraBold); // weight 800
    tabBar()->setFont(m_tabFont);
    setIconSize(QSize(14, 14));
    addTab(&m_contactPage, QIcon(vexa::ui::TabPicture(AddressBookTab::Contact)),
           m_contactPage.windowTitle());
    addTab(&m_groupPage, QIcon(vexa::ui::TabPicture(AddressBookTab::Group)),
           m_groupPage.windowTitle());
    setCurrentIndex(selectPage);
    // A page brought to the front is activated (the first page is by its owner).
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            m_contactPage.OnSetActive();
        else if (index == 1)
            m_groupPage.OnSetActive();
    });
}

// The pages leave the sheet as they are destroyed; none is activated on the way.
CAddressBookSheet::~CAddressBookSheet()
{
    blockSignals(true);
}
