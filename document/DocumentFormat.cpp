/*
 * Builds the format of a new document from the settings, and words formats for the status bar and
 * for the question asked before a save.
 */
#include "DocumentFormat.h"

#include "platform/Settings.h"
#include "text/Encodings.h"

TextFormat newDocumentFormat(const Settings &settings)
{
    TextFormat format;
    format.encoding = TextEncoding::Utf8;
    // A setting that names no known line break gives LF.
    format.lineBreak = lineBreakOfName(settings.NewDocumentLineBreaks).value_or(LineBreak::Lf);
    format.finalBreak = settings.FinalLineBreak;
    return format;
}

QString lineBreaksText(const TextFormat &format)
{
    // The mixed flag goes first, as lineBreak names a single kind even then.
    return format.mixedBreaks ? QStringLiteral("Mixed") : lineBreakName(format.lineBreak);
}

QString formatPanelText(const TextFormat &format)
{
    return encodingName(format.encoding) + QStringLiteral(" \u00B7 ") + lineBreaksText(format);
}

QString unencodableQuestion(const QString &name, TextEncoding encoding, char32_t character,
                            qint64 line)
{
    // At least four hexadecimal digits: 0xE9 gives 00E9, while 0x1F600 keeps its five.
    const QString code = QString::number(uint(character), 16).toUpper().rightJustified(4, u'0');
    // One call with all the arguments fills the places in a single pass, so a "%1" in the file's
    // name stays as it is.
    return QStringLiteral("%1 cannot hold the character \"%2\" (U+%3) on line %4 of \"%5\".\r"
                          "Do you want to save the file as UTF-8? Every character is then "
                          "written in UTF-8, also those you did not change, and other "
                          "programs may read them differently.")
        .arg(encodingName(encoding), QString::fromUcs4(&character, 1), code,
             QString::number(line), name);
}
