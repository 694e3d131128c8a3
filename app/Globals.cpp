/*
 * Formats integers with dot separators, tests a file's write permission, and launches files
 * through the shell. A launch splits the path into folder and name, hands both to shellOpen, and
 * turns any failure code into a message box by way of executeErrorText. The functions share no
 * state and can be called in any order.
 */
#include "Globals.h"

#include "platform/Prompt.h"
#include "platform/ShellLaunch.h"

#include <QFileInfo>

QString FormatThousands(qint32 n)
{
    // The magnitude of INT_MIN does not fit in 32 bits.
    const qint64 value = n;
    QString digits = QString::number(value < 0 ? -value : value);
    // k counts characters from the right, dots included, hence steps of 4: 1234567 becomes
    // 1234.567 at k = 3, then 1.234.567 at k = 7. Three digits or fewer get no dot.
    for (qsizetype k = 3; k < digits.size(); k += 4)
        digits.insert(digits.size() - k, QLatin1Char('.'));
    // The sign is added last so that it is never counted as a digit; -123 gets no dot.
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

bool IsReadOnlyFile(const QString &name)
{
    const QFileInfo info(name);
    // A missing file counts as not read-only.
    if (!info.exists())
        return false;
    // Only the owner's write bit decides; group and other bits are ignored.
    return !(info.permissions() & QFileDevice::WriteOwner);
}

void ExecuteFile(const QString &file, const QString &parameters)
{
    // Without a slash this is -1, so the folder is empty and the name is the whole string.
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    const QString folder = file.left(slash + 1);
    const QString name = file.mid(slash + 1);

    int code;
    try {
        code = shellOpen(folder, name, parameters);
    } catch (...) {
        // A launch that blows up is still only a failed launch, not a reason to stop.
        code = 0;
    }
    // Results up to 32 mean failure, so the 0 set after an exception is reported too.
    if (code <= 32)
        showMessage(QStringLiteral("Execute file..."), executeErrorText(code), PromptIcon::Error,
                    PromptButton::Ok);
}

QString executeErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE "
                              "transactions were being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated with the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    // Codes without a text of their own, such as 1 or 4, end here.
    default:
        return QStringLiteral("Unknown Error.");
    }
}
