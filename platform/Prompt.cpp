#include "Prompt.h"

#include "ChecklistDialog.h"
#include "PrintSetupDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

QMessageBox::Icon toQt(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonPair
{
    PromptButton ours;
    QMessageBox::StandardButton qt;
};

// In the order the buttons stand in the box; the first one is the default.
constexpr ButtonPair buttonOrder[] = {
    {PromptButton::Yes, QMessageBox::Yes},
    {PromptButton::No, QMessageBox::No},
    {PromptButton::Ok, QMessageBox::Ok},
    {PromptButton::Cancel, QMessageBox::Cancel},
};

// Work shorter than this shows no window at all.
constexpr qint64 ProgressShownAfterMs = 500;
// Often enough for the window to repaint and Cancel to answer at once, seldom enough to cost
// nothing next to the work.
constexpr qint64 EventsEveryMs = 25;
constexpr qint64 ProgressSteps = 1000;

class QtProgress : public Progress
{
public:
    explicit QtProgress(const ProgressPrompt &prompt) : m_prompt(prompt)
    {
        m_started.start();
        m_sinceEvents.start();
    }

    ~QtProgress() override
    {
        if (m_dialog)
            QApplication::restoreOverrideCursor();
    }

    bool advance(qint64 done, qint64 total, const QString &text) override
    {
        const bool showNow = !m_dialog && m_started.elapsed() >= ProgressShownAfterMs;
        if (showNow)
            show();
        if (m_dialog) {
            m_dialog->setLabelText(text);
            m_dialog->setMaximum(total > 0 ? int(ProgressSteps) : 0);
            if (total > 0)
                m_dialog->setValue(int(std::clamp<qint64>(done * ProgressSteps / total, 0,
                                                          ProgressSteps)));
        }
        if (showNow || m_sinceEvents.elapsed() >= EventsEveryMs) {
            // Until the window is up, keys and clicks wait: they must not start other work
            // on what this work is busy with.
            QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents
                                                     : QEventLoop::ExcludeUserInputEvents);
            m_sinceEvents.restart();
        }
        return !m_cancelled;
    }

private:
    void show()
    {
        m_dialog = std::make_unique<QProgressDialog>(QApplication::activeWindow());
        m_dialog->setWindowTitle(m_prompt.caption);
        m_dialog->setLabelText(m_prompt.text);
        m_dialog->setCancelButtonText(QStringLiteral("Cancel"));
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setRange(0, 0);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // Escape, the Cancel button and closing the window all end the work.
        QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(),
                         [this] { m_cancelled = true; });
        QObject::connect(m_dialog.get(), &QDialog::rejected, m_dialog.get(),
                         [this] { m_cancelled = true; });
        // The pointer says "busy, but Cancel still answers".
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
    }

    ProgressPrompt m_prompt;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

class QtPrompter : public Prompter
{
public:
    PromptButton message(const MessagePrompt &prompt) override
    {
        // No owner window: the box stands on its own and is brought to the front.
        QMessageBox box(toQt(prompt.icon), prompt.caption,
                        QString(prompt.text).replace('\r', '\n'));
        // A file name in the text is data: "<b>" in it is no markup.
        box.setTextFormat(Qt::PlainText);
        QPushButton *defaultButton = nullptr;
        for (const ButtonPair &pair : buttonOrder) {
            if (!prompt.buttons.testFlag(pair.ours))
                continue;
            QPushButton *button = box.addButton(pair.qt);
            if (!defaultButton)
                defaultButton = button;
        }
        box.setDefaultButton(defaultButton);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        // The hourglass may be on for the work that asks; the box itself takes the arrow.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // Brought to the front once exec() has shown it; showing it earlier would make
        // the box lose its modality.
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
        box.exec();
        QApplication::restoreOverrideCursor();

        const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
        for (const ButtonPair &pair : buttonOrder) {
            if (pair.qt == chosen)
                return pair.ours;
        }
        return prompt.buttons.testFlag(PromptButton::Cancel) ? PromptButton::Cancel
                                                              : PromptButton::Ok;
    }

    QString openFileName(const FileDialogPrompt &prompt) override
    {
        return askFile(prompt, QFileDialog::AcceptOpen);
    }

    QString saveFileName(const FileDialogPrompt &prompt) override
    {
        return askFile(prompt, QFileDialog::AcceptSave);
    }

    bool printDialog(QPrinter &printer) override
    {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        // Printing to a PDF file stays: on this platform it is one of the printers. A range
        // of pages is printed by the program, for a file as for a printer; there is no
        // selection.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile
                          | QAbstractPrintDialog::PrintCollateCopies
                          | QAbstractPrintDialog::PrintShowPageSize
                          | QAbstractPrintDialog::PrintPageRange);
        return runDialog(dialog);
    }

    bool printerSetupDialog(QPrinter &printer) override
    {
        PrintSetupDialog dialog(printer, QApplication::activeWindow());
        return runDialog(dialog);
    }

    std::unique_ptr<Progress> progress(const ProgressPrompt &prompt) override
    {
        return std::make_unique<QtProgress>(prompt);
    }

    std::optional<int> number(const NumberPrompt &prompt) override
    {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(prompt.caption);
        dialog.setLabelText(prompt.label);
        dialog.setInputMode(QInputDialog::IntInput);
        dialog.setIntRange(prompt.minimum, prompt.maximum);
        dialog.setIntValue(prompt.value);
        if (!runDialog(dialog))
            return std::nullopt;
        return dialog.intValue();
    }

    ChecklistAnswer checklist(const ChecklistPrompt &prompt) override
    {
        ChecklistDialog dialog(prompt, QApplication::activeWindow());
        // Asked at the start, before the frame has been used: in front of it.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.raise();
            dialog.activateWindow();
        });
        runDialog(dialog);
        return dialog.answer();
    }

    std::optional<QFont> font(const FontPrompt &prompt) override
    {
        QFontDialog dialog(prompt.font, QApplication::activeWindow());
        dialog.setWindowTitle(prompt.caption);
        if (!runDialog(dialog))
            return std::nullopt;
        return dialog.selectedFont();
    }

private:
    static bool runDialog(QDialog &dialog)
    {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        QApplication::restoreOverrideCursor();
        return accepted;
    }

    static QString askFile(const FileDialogPrompt &prompt, QFileDialog::AcceptMode mode)
    {
        QFileDialog dialog(nullptr, prompt.title, prompt.folder, qtFileFilter(prompt.filter));
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
        dialog.selectFile(prompt.fileName);
        const bool accepted = runDialog(dialog);
        return accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                             : QString();
    }
};

QtPrompter qtPrompter;
Prompter *installed = nullptr;

} // namespace

Prompter &prompter() { return installed ? *installed : qtPrompter; }

Prompter *setPrompter(Prompter *replacement) { return std::exchange(installed, replacement); }

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(';', Qt::SkipEmptyParts);
        // "*.*" means every file, as it does where names need no dot; Qt would take it
        // for names that have one.
        for (QString &pattern : patterns) {
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters.append(QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(), patterns.join(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

PromptButton showMessage(const QString &caption, const QString &text, PromptIcon icon,
                         PromptButtons buttons)
{
    return prompter().message({caption, text, icon, buttons});
}
