/*
 * Builds the dialog layout that every about box shares: a top-aligned picture on the left, one
 * mouse-selectable label per text line beside it, and one OK button below that accepts the dialog.
 * Each widget gets a fixed object name so it can be found by name. ContactLines supplies the lines
 * each about box appends after its own.
 */
#include "aboutbox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::ui {

AboutBox::AboutBox(const QString &caption, const QPixmap &picture, const QStringList &lines,
                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto *picturelabel = new QLabel;
    picturelabel->setObjectName(QStringLiteral("pictureLabel"));
    picturelabel->setPixmap(picture);
    picturelabel->setAlignment(Qt::AlignTop);

    auto *text = new QVBoxLayout;
    for (int i = 0; i < lines.size(); ++i) {
        auto *line = new QLabel(lines[i]);
        // Names count from one, so a three-line list yields line1, line2 and line3.
        line->setObjectName(QStringLiteral("line%1").arg(i + 1));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->addWidget(line);
    }
    // The stretch keeps the lines at the top when the picture is taller than the text.
    text->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *body = new QHBoxLayout;
    body->addWidget(picturelabel);
    // Stretch factor 1 gives the text column all spare width, and the picture keeps its own size.
    body->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
}

QStringList ContactLines()
{
    return {QStringLiteral("Enquiries: sales@vexa.example"),
            QStringLiteral("Technical help: support@vexa.example"),
            QStringLiteral("Web site: www.vexa.example")};
}

} // namespace vexa::ui
