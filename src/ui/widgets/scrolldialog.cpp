/*
 * Keeps a content widget at its designed size inside the dialog and shifts it against two scroll
 * bars whenever the dialog is smaller. The bars and grip stay hidden until OnInitDialog records
 * the design. After that, every resize and every window state change rerun SetupScrolling, which
 * works out the hidden excess, places the bars and grip, and lets PlaceContent move the content by
 * bar value times unit. Before initialisation, a resize only stretches the content to the dialog.
 */
#include "scrolldialog.h"

#include "gripper.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

CScrollDialog::CScrollDialog(QWidget *parent)
    : QDialog(parent), m_content(new QWidget(this)),
      m_horizontal(new QScrollBar(Qt::Horizontal, this)),
      m_vertical(new QScrollBar(Qt::Vertical, this)), m_grip(new CGripper(this))
{
    m_content->setObjectName(QStringLiteral("scrollContent"));
    m_horizontal->setObjectName(QStringLiteral("horizontalBar"));
    m_vertical->setObjectName(QStringLiteral("verticalBar"));
    m_grip->setObjectName(QStringLiteral("gripper"));
    m_horizontal->hide();
    m_vertical->hide();
    m_grip->hide();
    for (QScrollBar *bar : {m_horizontal, m_vertical}) {
        // The range stays empty until SetupScrolling sets it from the excess.
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        // Moving either bar moves the content.
        connect(bar, &QScrollBar::valueChanged, this, &CScrollDialog::PlaceContent);
    }
    // A horizontal page is 8 units, or 64 pixels. The vertical page step is set from the excess
    // instead.
    m_horizontal->setPageStep(8);
    // Drops the context-help button and adds minimise, maximise and close buttons.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // QDialog's own grip is off, so only CGripper shows in the corner.
    setSizeGripEnabled(false);
}

CScrollDialog::~CScrollDialog() = default;

bool CScrollDialog::OnInitDialog()
{
    m_horizontal->setValue(0);
    m_vertical->setValue(0);
    // Whatever size the dialog has now becomes the design, so the dialog must already be sized to
    // it.
    m_designed = size();
    m_initialised = true;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_grip->resize(extent, extent);
    SetupScrolling();
    return true;
}

QSize CScrollDialog::ClientSize() const
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return size()
           - QSize(m_vertical->isVisibleTo(this) ? extent : 0,
                   m_horizontal->isVisibleTo(this) ? extent : 0);
}

void CScrollDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Until the design is known, the content simply follows the dialog.
    if (!m_initialised) {
        m_content->resize(size());
        return;
    }
    // Back to the top-left corner before the bars are worked out again.
    ResetScrolling();
    SetupScrolling();
}

void CScrollDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Maximising or restoring reruns the layout, which also hides the grip while maximised.
    if (event->type() == QEvent::WindowStateChange && m_initialised)
        SetupScrolling();
}

void CScrollDialog::ResetScrolling()
{
    m_horizontal->setValue(0);
    m_vertical->setValue(0);
}

void CScrollDialog::SetupScrolling()
{
    const bool maximised = windowState() & Qt::WindowMaximized;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Each bar that shows takes its room from the client area, which may call for the other.
    bool across = false;
    bool down = false;
    QSize client = size();
    // Example with design 400x300, dialog 380x300 and extent 16. Pass 0 gives excess 2 across, so
    // across is set. Pass 1 has client 380x284, so vertical excess is 16/4 = 4 and down is set.
    // Pass 2 has client 364x284 with excesses 4 and 4, which match and break.
    for (int pass = 0; pass < 3; ++pass) {
        client = size() - QSize(down ? extent : 0, across ? extent : 0);
        // Integer division truncates, so a shortfall under one unit (say 7 pixels across) gives 0
        // and no bar.
        m_horizontalExcess = (m_designed.width() - client.width()) / HorizontalUnit;
        m_verticalExcess = (m_designed.height() - client.height()) / VerticalUnit;
        if ((m_horizontalExcess > 0) == across && (m_verticalExcess > 0) == down)
            break;
        across = m_horizontalExcess > 0;
        down = m_verticalExcess > 0;
    }
    // Recomputed because the loop can end after its last pass changed across or down without
    // checking them.
    client = size() - QSize(down ? extent : 0, across ? extent : 0);

    // The grip shows only when nothing scrolls.
    m_grip->setVisible(m_horizontalExcess <= 0 && m_verticalExcess <= 0 && !maximised);
    m_horizontal->setRange(0, std::max(0, m_horizontalExcess));
    m_vertical->setRange(0, std::max(0, m_verticalExcess));
    // One vertical page is the whole hidden height, and never less than 1.
    m_vertical->setPageStep(std::max(1, m_verticalExcess));
    // Each bar spans only its side of the client area, so the two never overlap in the corner.
    m_horizontal->setGeometry(0, height() - extent, client.width(), extent);
    m_vertical->setGeometry(width() - extent, 0, extent, client.height());
    m_horizontal->setVisible(across);
    m_vertical->setVisible(down);
    if (!maximised)
        m_grip->move(client.width() - m_grip->width(), client.height() - m_grip->height());
    PlaceContent();
    // Raised because the content widget can cover the whole dialog.
    for (QWidget *top : {static_cast<QWidget *>(m_horizontal), static_cast<QWidget *>(m_vertical),
                         static_cast<QWidget *>(m_grip)})
        top->raise();
}

void CScrollDialog::PlaceContent()
{
    const QSize client = ClientSize();
    // Example: a vertical value of 3 puts the top at -12. The size never falls below the client
    // area, so a dialog larger than its design stays filled.
    m_content->setGeometry(-m_horizontal->value() * HorizontalUnit,
                           -m_vertical->value() * VerticalUnit,
                           std::max(m_designed.width(), client.width()),
                           std::max(m_designed.height(), client.height()));
}
