#pragma once

#include "TempHome.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

class QString;
class TMainChildForm;
class TMainForm;
class TPreferencesForm;

/// A frame created and shown the way the program does it, over a settings file written to
/// the working directory, with fresh settings in memory. It is activated unless told
/// otherwise; the first activation opens the command line's files.
std::unique_ptr<TMainForm> startTestFrame(const TempHome &home,
                                          const QByteArray &settings = "[General]\n",
                                          const QStringList &arguments = {},
                                          bool activate = true);

/// File > New in the frame, the new document holding text (not modified, no undo history).
TMainChildForm *newTestDocument(TMainForm &frame, const QString &text);

/// A file of that name and content in the working folder, opened in the frame; its document.
TMainChildForm *openTestFile(TMainForm &frame, const TempHome &home, const QString &name,
                             const QByteArray &content);

/// Runs the frame's Preferences command; `use` does the user's part in the dialog while it
/// is shown, and Cancel closes it should `use` leave it open.
void usePreferences(TMainForm &frame, const std::function<void(TPreferencesForm &)> &use);
