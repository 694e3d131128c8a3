/*
 * Builds a modal dialog of fixed size: a title panel, notices, a grid of links, a credits frame,
 * and a drawn badge beside the Ok button. Helper functions make the larger pieces without a
 * parent, and the constructor stacks them in one vertical layout, which brings them into the
 * dialog's ownership. The version and build labels get their text last, looked up by object name,
 * so the names set in the title panel and those looked up must stay the same.
 */
#include "AboutForm.h"

#include "LinkLabel.h"

#include "platform/Contrast.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The least size of the dialog, not its final one: a larger size hint, from a bigger font for
// example, wins in either direction.
const QSize ClientSize(302, 311);

QFont boldFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    return font;
}

// The colour goes into the label's own palette as WindowText, the role QLabel draws plain text
// with. The other roles stay as they were.
QLabel *colouredLabel(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

// A text in `colour`, or in a shade of it that stands out from the palette's background.
QLabel *readableLabel(const QString &text, const QColor &colour, QWidget *parent)
{
    // The contrast is worked out once, against the application's palette, so it holds while the
    // panel behind the label shows that same Window colour.
    const QPalette palette = QGuiApplication::palette();
    return colouredLabel(text,
                         readableColour(colour, palette.color(QPalette::Window), TextContrast),
                         parent);
}

// The sunken panel with the icon, the name over its two shadows, version and build.
QFrame *titlePanel(const QIcon &icon)
{
    // No layout here: the children sit at fixed coordinates inside 290 by 51 pixels, so a change
    // to one position or size has to be checked against the others.
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(290, 51);

    auto *iconBox = new QFrame(panel);
    iconBox->setObjectName(QStringLiteral("Panel2"));
    iconBox->setGeometry(7, 7, 36, 36);
    auto *image = new QLabel(iconBox);
    image->setObjectName(QStringLiteral("Image"));
    image->setGeometry(0, 0, 36, 36);
    image->setAlignment(Qt::AlignCenter);
    if (!icon.isNull())
        image->setPixmap(icon.pixmap(32, 32));

    QFont nameFont(QStringLiteral("Arial"));
    // Set in pixels rather than points, because the name has to fit boxes of 160 by 24 pixels that
    // do not grow with the font.
    nameFont.setPixelSize(21);
    nameFont.setBold(true);
    // The name in the palette's link colour over two shadows: the palette's light and aqua.
    const QPalette palette = QGuiApplication::palette();
    // The order matters: a sibling created later is painted over the earlier ones. The light copy
    // at (49, 5) lies lowest, aqua at (48, 4) covers it, and the name at (47, 3) comes out on top.
    const struct
    {
        QPoint at;
        QLabel *copy;
    } copies[] = {
        {{49, 5},
         colouredLabel(QStringLiteral("Quillnote"), palette.color(QPalette::Light), panel)},
        {{48, 4}, colouredLabel(QStringLiteral("Quillnote"), Qt::cyan, panel)},
        {{47, 3}, readableLabel(QStringLiteral("Quillnote"), palette.color(QPalette::Link), panel)},
    };
    for (const auto &copy : copies) {
        copy.copy->setObjectName(QStringLiteral("NameShadow"));
        copy.copy->setFont(nameFont);
        copy.copy->setGeometry(QRect(copy.at, QSize(160, 24)));
    }
    // The loop named all three copies alike; the last, topmost one is the real name.
    copies[2].copy->setObjectName(QStringLiteral("Name"));

    QLabel *version = readableLabel(QStringLiteral("x"), Qt::red, panel);
    version->setObjectName(QStringLiteral("Label_Version"));
    QLabel *build = readableLabel(QStringLiteral("x"), palette.color(QPalette::WindowText), panel);
    build->setObjectName(QStringLiteral("Label_Build"));
    build->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // One text line in the current font gives both labels their height. They are in no layout, so
    // their boxes keep this size when the constructor sets the final texts.
    const int rowHeight = build->sizeHint().height();
    version->setGeometry(49, 30, 150, rowHeight);
    // The right edge is at 283, which leaves 7 of the panel's 290 pixels free, the same margin as
    // left of the icon. The box starts at 203, clear of the version's, which ends at 199.
    build->setGeometry(283 - 80, 30, 80, rowHeight);
    return panel;
}

// A plain badge: the toolkit the program is made with.
QPixmap badge()
{
    QPixmap picture(114, 41);
    // A new pixmap's content is undefined; the transparent fill lets the dialog show through
    // outside the rounded corners.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 41);
    fill.setColorAt(0, QColor(70, 90, 120));
    fill.setColorAt(1, QColor(30, 40, 60));
    painter.setPen(QPen(QColor(20, 25, 35), 1));
    painter.setBrush(fill);
    // A pen 1 pixel wide is centred on the outline, so the half-pixel offset puts it on whole
    // pixels: from 0.5 to 113.5 it covers columns 0 to 113, exactly the picture's width.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 113, 40), 6, 6);

    QFont small = painter.font();
    small.setPixelSize(10);
    painter.setFont(small);
    painter.setPen(QColor(200, 210, 225));
    painter.drawText(QRect(0, 4, 114, 14), Qt::AlignCenter, QStringLiteral("made with"));
    QFont large = small;
    large.setPixelSize(15);
    large.setBold(true);
    painter.setFont(large);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 17, 114, 20), Qt::AlignCenter, QStringLiteral("Qt 6"));
    return picture;
}

// Where the project has no address of its own, the help document stands in.
QUrl helpLink()
{
    // With no help document found the result is an empty QUrl, and the links are still created
    // with it.
    const QString help = findHelpDocument();
    return help.isEmpty() ? QUrl() : QUrl::fromLocalFile(help);
}

// Text on the left, which wraps and takes all spare width, and the links in a column at the right.
// The entry comes back without a parent; the layout it is added to sees to that.
QWidget *creditEntry(const QString &text, const QList<LinkLabel *> &links)
{
    auto *entry = new QWidget;
    auto *layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    auto *linkColumn = new QVBoxLayout;
    for (LinkLabel *link : links)
        linkColumn->addWidget(link, 0, Qt::AlignRight);
    // Takes up the height left over, so the links stay level with the first lines of a text that
    // wraps.
    linkColumn->addStretch();
    // Only here do the links get a parent: the column joins a layout already set on the entry,
    // which then owns them.
    layout->addLayout(linkColumn);
    return entry;
}

// What the program is built with, each with its link.
QFrame *creditsPanel()
{
    auto *credits = new QFrame;
    credits->setObjectName(QStringLiteral("Bevel1"));
    credits->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // A minimum, so that the frame can grow when a larger font wraps the texts onto more lines.
    credits->setMinimumSize(290, 125);
    auto *thanks = new QLabel(QStringLiteral("Thanks to:"));
    thanks->setFont(boldFont(thanks));
    auto *creditsLayout = new QVBoxLayout(credits);
    creditsLayout->addWidget(thanks);
    creditsLayout->addWidget(creditEntry(
        QStringLiteral("Qt, the application framework the whole program is built on."),
        {new LinkLabel(QStringLiteral("www.qt.io"), QUrl(QStringLiteral("https://www.qt.io")))}));
    creditsLayout->addWidget(creditEntry(
        QStringLiteral("QScintilla, the editing component inside every document window."),
        {new LinkLabel(QStringLiteral("riverbankcomputing.com"),
                       QUrl(QStringLiteral(
                           "https://www.riverbankcomputing.com/software/qscintilla/")))}));
    creditsLayout->addStretch();
    return credits;
}

} // namespace

TAboutForm::TAboutForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("About..."));

    // The application's icon comes first, then that of the owner's window. With neither, the icon
    // stays null and the title panel leaves its box empty.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull() && owner)
        icon = owner->window()->windowIcon();
    QFrame *title = titlePanel(icon);

    auto *notice = new QLabel(QStringLiteral("Quillnote is free software. Use it, share it."));
    notice->setFont(boldFont(notice));
    auto *licence = new QLabel(QStringLiteral("Licence: GPL-3.0-or-later"));
    licence->setObjectName(QStringLiteral("Label_Licence"));

    const QUrl help = helpLink();
    auto *contact = new QGridLayout;
    contact->addWidget(new QLabel(QStringLiteral("Mail to:")), 0, 0);
    contact->addWidget(new LinkLabel(QStringLiteral("Quillnote help"), help), 0, 1);
    contact->addWidget(new QLabel(QStringLiteral("Website:")), 1, 0);
    contact->addWidget(new LinkLabel(QStringLiteral("Quillnote help"), help), 1, 1);
    contact->setColumnStretch(1, 1);

    QFrame *credits = creditsPanel();

    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(badge());
    picture->setFixedSize(114, 41);
    // Default and cancel button at once: Enter and Escape both close.
    auto *ok = new QPushButton(QStringLiteral("&Ok"));
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(picture);
    bottom->addStretch();
    bottom->addWidget(ok, 0, Qt::AlignBottom);

    // Built on the dialog itself, so each widget added below becomes its child and is deleted with
    // it.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(notice);
    layout->addWidget(licence);
    layout->addLayout(contact);
    layout->addWidget(credits);
    layout->addLayout(bottom);
    // Has to follow the last addition to the layout, since the hint counts only what is in it. A
    // hint of 320 by 290 gives 320 by 311.
    setFixedSize(sizeHint().expandedTo(ClientSize));
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // Needs the final size set above. On a free area of 1920 by 1040 at the origin, a dialog of
    // 302 by 311 goes to (959, 519) less (150, 155), which is (809, 364).
    move(screen->availableGeometry().center() - rect().center());
    ok->setFocus();

    // The lookup works only once the title panel is in the dialog's layout and so among its
    // children. The result is used unchecked: renaming either label in titlePanel() means renaming
    // it here.
    findChild<QLabel *>(QStringLiteral("Label_Version"))->setText(QStringLiteral("Version 1.0"));
    findChild<QLabel *>(QStringLiteral("Label_Build"))->setText(QStringLiteral("25.03.2000"));
}

// Blocks until the dialog is closed; the dialog lives on the stack and is gone on return. A null
// owner is allowed: the primary screen is then used for centring.
void TAboutForm::execute(QWidget *owner)
{
    TAboutForm dialog(owner);
    dialog.exec();
}
