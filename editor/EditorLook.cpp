/*
 * Sets up how a Scintilla view looks and keeps it so. Settings come in through apply, which stores
 * the font, sends the rest on as Scintilla messages and has the line-number margin measured again.
 * Colours are worked out from the editor's palette in applyStyles, which runs at construction, on
 * a new font and on a palette change, and ends by colouring the registered indicators again. An
 * event filter catches palette changes on the editor and wheel turns on its viewport.
 */
#include "EditorLook.h"

#include "platform/Contrast.h"
#include "platform/ViewSettings.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QWheelEvent>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

constexpr int lineNumberMargin = 0;
// The designed font: the system's, 13 pixels, bold.
constexpr int designedPixelSize = 13;
// The margin has room for this many digits at least, so that it seldom widens while typing.
constexpr int leastNumberDigits = 3;

// Scintilla takes a colour as one number with red in the lowest byte: red 255, green 128, blue 0
// gives 255 + 128 * 256 = 33023. Alpha is dropped.
long bgr(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

QFont designedFont(const QWidget &editor)
{
    // At 96 dots per inch the size comes to 13 * 72 / 96 = 9.75 points, so it has to be set as a
    // fraction.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Scintilla takes sizes in points.
    font.setPointSizeF(designedPixelSize * 72.0 / editor.logicalDpiY());
    font.setBold(true);
    return font;
}

} // namespace

QFont textFont(const ViewSettings &settings, const QWidget &widget)
{
    const QFont designed = designedFont(widget);
    // Without a family the size and weight in the settings are ignored too.
    if (settings.fontFamily.isEmpty())
        return designed;
    QFont font(settings.fontFamily);
    // A size of 0 or less stands for the designed size, while family and weight still come from
    // the settings.
    if (settings.fontSize > 0)
        font.setPointSize(settings.fontSize);
    else
        font.setPointSizeF(designed.pointSizeF());
    font.setWeight(QFont::Weight(settings.fontWeight));
    return font;
}

EditorLook::EditorLook(QsciScintilla *editor)
    : QObject(editor), m_editor(editor), m_font(designedFont(*editor))
{
    sci(Sci::SCI_SETMARGINTYPEN, lineNumberMargin, Sci::SC_MARGIN_NUMBER);
    // The margin starts closed, matching m_lineNumbers, until apply turns the numbers on.
    sci(Sci::SCI_SETMARGINWIDTHN, lineNumberMargin, 0);
    sci(Sci::SCI_SETCARETLINEVISIBLEALWAYS, 1);
    applyStyles();
    // Typing can change the number of lines, so the margin is checked after content updates; those
    // for scrolling or the selection alone are passed over.
    connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (m_lineNumbers && (updated & Sci::SC_UPDATE_CONTENT))
            updateLineNumberWidth();
    });
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
}

long EditorLook::sci(unsigned int message, long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

void EditorLook::apply(const ViewSettings &settings)
{
    const QFont font = textFont(settings, *m_editor);
    // Setting the styles again is needed only for another font; colours follow the palette through
    // the event filter.
    if (font != m_font) {
        m_font = font;
        applyStyles();
    }
    sci(Sci::SCI_SETZOOM, settings.zoom);
    sci(Sci::SCI_SETVIEWWS, settings.showWhitespace ? Sci::SCWS_VISIBLEALWAYS : Sci::SCWS_INVISIBLE);
    sci(Sci::SCI_SETCARETLINEVISIBLE, settings.highlightCurrentLine);
    // The flag must be set before the width is updated, which closes the margin when it is false.
    m_lineNumbers = settings.lineNumbers;
    // The font or the zoom may have changed the digits' width.
    m_numberDigits = 0;
    updateLineNumberWidth();
}

void EditorLook::applyStyles()
{
    // The order matters: SCI_STYLECLEARALL copies the default style over all others, so the
    // default's font and colours come before it and the line-number style's own colours after it.
    const EditorColours colours = editorColours(m_editor->palette());
    m_editor->setFont(m_font);
    sci(Sci::SCI_STYLESETFORE, Sci::STYLE_DEFAULT, bgr(colours.text));
    sci(Sci::SCI_STYLESETBACK, Sci::STYLE_DEFAULT, bgr(colours.background));
    // Every style looks as the default one: styles only cut long lines into pieces.
    sci(Sci::SCI_STYLECLEARALL);
    sci(Sci::SCI_STYLESETFORE, Sci::STYLE_LINENUMBER, bgr(colours.lineNumbers));
    sci(Sci::SCI_STYLESETBACK, Sci::STYLE_LINENUMBER, bgr(colours.lineNumberMargin));
    sci(Sci::SCI_SETSELFORE, 1, bgr(colours.selectedText));
    sci(Sci::SCI_SETSELBACK, 1, bgr(colours.selection));
    sci(Sci::SCI_SETCARETFORE, bgr(colours.caret));
    sci(Sci::SCI_SETCARETLINEBACK, bgr(colours.currentLine));
    sci(Sci::SCI_SETWHITESPACEFORE, 1, bgr(colours.whitespace));
    for (const ColouredIndicator &indicator : m_indicators)
        applyIndicatorColours(indicator);
}

void EditorLook::colourIndicator(int indicator, IndicatorColour fore,
                                 std::optional<IndicatorColour> hovered)
{
    // The entry is kept as colour roles, not as finished colours, so that applyStyles can work
    // them out again from a new palette.
    m_indicators.push_back({indicator, fore, hovered});
    applyIndicatorColours(m_indicators.back());
}

void EditorLook::applyIndicatorColours(const ColouredIndicator &indicator)
{
    const QPalette palette = m_editor->palette();
    sci(Sci::SCI_INDICSETFORE, indicator.indicator,
        bgr(indicatorColour(indicator.fore, palette)));
    if (indicator.hovered) {
        sci(Sci::SCI_INDICSETHOVERFORE, indicator.indicator,
            bgr(indicatorColour(*indicator.hovered, palette)));
    }
}

void EditorLook::textReplaced()
{
    if (m_lineNumbers)
        updateLineNumberWidth();
}

int EditorLook::printColourMode() const
{
    const QColor text = editorColours(m_editor->palette()).text;
    // Text with enough contrast on white prints in its own colours; lighter text would be hard to
    // read on paper and prints black.
    return contrastRatio(text, Qt::white) >= TextContrast ? Sci::SC_PRINT_COLOURONWHITE
                                                          : Sci::SC_PRINT_BLACKONWHITE;
}

// This and the getters below ask Scintilla itself, so they give what is in force even where it
// limited the value it was sent.
int EditorLook::zoom() const { return int(sci(Sci::SCI_GETZOOM)); }

int EditorLook::lineNumberWidth() const
{
    return int(sci(Sci::SCI_GETMARGINWIDTHN, lineNumberMargin));
}

bool EditorLook::showsWhitespace() const
{
    return sci(Sci::SCI_GETVIEWWS) != Sci::SCWS_INVISIBLE;
}

bool EditorLook::highlightsCurrentLine() const { return sci(Sci::SCI_GETCARETLINEVISIBLE) != 0; }

// The one place that sets the line-number margin. Scintilla numbers the lines it holds: once
// a long line reaches it in display pieces, the margin must number the real lines instead.
void EditorLook::updateLineNumberWidth()
{
    if (!m_lineNumbers) {
        // Zero equals no digit count, as the least is 3, so the next call with numbers on measures
        // anew.
        m_numberDigits = 0;
        sci(Sci::SCI_SETMARGINWIDTHN, lineNumberMargin, 0);
        return;
    }
    // With 50 lines the count has 2 digits, is raised to 3, and the margin gets the width of
    // "9999"; with 12000 lines it is 5 digits and "999999". Measuring happens only when the digit
    // count changes, as from 999 to 1000 lines, or after a reset to 0.
    const int digits = std::max<int>(leastNumberDigits,
                                     QString::number(sci(Sci::SCI_GETLINECOUNT)).size());
    if (digits == m_numberDigits)
        return;
    m_numberDigits = digits;
    // A digit's room on either side of the numbers.
    const QByteArray widest(digits + 1, '9');
    const long width = m_editor->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER,
                                               widest.constData());
    sci(Sci::SCI_SETMARGINWIDTHN, lineNumberMargin, width);
}

bool EditorLook::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed: it goes on to the editor after the styles are set.
    if (watched == m_editor && event->type() == QEvent::PaletteChange)
        applyStyles();
    // Ctrl and the wheel zoom every document, as Zoom In and Zoom Out do, not this one alone.
    if (watched == m_editor->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            // One event asks for one step, whatever its delta. A purely sideways turn has a delta
            // of 0 and asks for none, yet is consumed as well, so that Scintilla does not zoom
            // this view by itself.
            if (delta != 0)
                emit zoomRequested(delta > 0 ? 1 : -1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
