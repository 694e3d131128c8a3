/*
 * Sorts the key presses of the editing control by what QScintilla's command table binds them to.
 * The constructor first strips the menu and zoom keys from that table, so later lookups find only
 * the bindings that remain. messageOf() does the lookup, and the undo runs, the read-only check
 * and most commands are decided from its result.
 */
#include "EditorKeys.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace {

// Keys of QScintilla's own commands that the program's menus use or may use: Ctrl or Alt with a
// letter, except the plain editing ones (cut, copy, paste, select all, undo, redo), and Ctrl
// with Delete, which is the menus' Delete rather than deleting words.
bool isMenuKey(int key)
{
    // A binding is one int holding the key code and the modifier bits: Ctrl+Shift+Z splits into
    // Key_Z and CTRL | SHIFT.
    const int letter = key & ~int(Qt::KeyboardModifierMask);
    const int modifiers = key & int(Qt::KeyboardModifierMask);
    if (letter == Qt::Key_Delete && (modifiers & Qt::CTRL))
        return true;
    // Shift alone does not make a menu key, and a command without a key (0) falls outside the
    // letters.
    if (letter < Qt::Key_A || letter > Qt::Key_Z || !(modifiers & (Qt::CTRL | Qt::ALT)))
        return false;
    static const int editingKeys[] = {
        QKeyCombination(Qt::CTRL, Qt::Key_X).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_C).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_V).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_A).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_Z).toCombined(),
        QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_Y).toCombined(),
    };
    // Compared with its modifiers, so Ctrl+C stays with the control while Ctrl+Shift+C counts as a
    // menu key.
    return std::find(std::begin(editingKeys), std::end(editingKeys), key)
           == std::end(editingKeys);
}

// The View menu zooms every document; the control's own zoom keys would zoom one.
bool isZoom(const QsciCommand &command)
{
    return command.command() == QsciCommand::ZoomIn || command.command() == QsciCommand::ZoomOut;
}

} // namespace

EditorKeys::EditorKeys(QsciScintilla &editor) : m_editor(editor)
{
    for (QsciCommand *command : editor.standardCommands()->commands()) {
        if (isZoom(*command)) {
            command->setKey(0);
            command->setAlternateKey(0);
        }
        // The two keys are judged apart: a command may lose one and keep the other.
        if (isMenuKey(command->key()))
            command->setKey(0);
        if (isMenuKey(command->alternateKey()))
            command->setAlternateKey(0);
    }
}

bool EditorKeys::sendWithoutText(QKeyEvent &key) const
{
    // A control character, such as the one Ctrl+A may carry as its text, is not printable and
    // takes the normal path.
    if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || key.text().isEmpty()
        || !key.text().front().isPrint())
        return false;
    QKeyEvent bare(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                   key.nativeVirtualKey(), key.nativeModifiers(), QString(), key.isAutoRepeat(),
                   key.count(), key.device());
    // The copy passes through the event filter of EditorEvents again, but its empty text makes
    // this method return false there, so it is not sent a second time.
    QCoreApplication::sendEvent(&m_editor, &bare);
    // Qt offers a key that was not accepted to the parent widget, so the copy's outcome has to
    // reach the original event.
    key.setAccepted(bare.isAccepted());
    return true;
}

EditorKeys::Command EditorKeys::commandOf(const QKeyEvent &key) const
{
    // Select All follows the platform's standard shortcut; the commands below follow the control's
    // table, alternate keys included.
    if (key.matches(QKeySequence::SelectAll))
        return Command::SelectAll;
    if (isBoundTo(key, QsciScintillaBase::SCI_UNDO))
        return Command::Undo;
    if (isBoundTo(key, QsciScintillaBase::SCI_REDO))
        return Command::Redo;
    if (isBoundTo(key, QsciScintillaBase::SCI_COPY))
        return Command::Copy;
    if (isBoundTo(key, QsciScintillaBase::SCI_CUT))
        return Command::Cut;
    if (isBoundTo(key, QsciScintillaBase::SCI_PASTE))
        return Command::Paste;
    return Command::None;
}

UndoSteps::Run EditorKeys::runOf(const QKeyEvent &key) const
{
    const bool commandKey = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Return carries a carriage return, which is not printable, so it gets past this test and
    // becomes typing through SCI_NEWLINE below.
    if (!commandKey && !key.text().isEmpty() && key.text().front().isPrint())
        return UndoSteps::Run::Typing;
    switch (messageOf(key)) {
    case QsciScintillaBase::SCI_NEWLINE:
        return UndoSteps::Run::Typing;
    case QsciScintillaBase::SCI_DELETEBACK:
        return UndoSteps::Run::DeletingBack;
    case QsciScintillaBase::SCI_CLEAR:
        return UndoSteps::Run::DeletingForward;
    // Tab, caret movements and the deletion of whole words or lines end up here, outside the three
    // kinds of run.
    default:
        return UndoSteps::Run::None;
    }
}

// EditorEvents starts no undo step for these keys, so pressing Shift for a capital in the middle
// of a word does not touch the run of typing.
bool EditorKeys::isNeutral(const QKeyEvent &key)
{
    // The ranges rely on the order of Qt::Key: the first also covers Control, Meta, Alt, Caps Lock
    // and Num Lock, the second Key_Menu.
    const int code = key.key();
    return (code >= Qt::Key_Shift && code <= Qt::Key_ScrollLock)
           || (code >= Qt::Key_Super_L && code <= Qt::Key_Hyper_R) || code == Qt::Key_AltGr
           || code == Qt::Key_Mode_switch
           || (code >= Qt::Key_Dead_Grave && code <= Qt::Key_Dead_Longsolidusoverlay);
}

// EditorEvents swallows these keys while the text is read-only. They are matched by bound command,
// so an ordinary letter is not among them.
bool EditorKeys::replacesSelection(const QKeyEvent &key) const
{
    using Sci = QsciScintillaBase;
    static const int replacing[] = {
        Sci::SCI_CLEAR,   Sci::SCI_DELETEBACK, Sci::SCI_DELETEBACKNOTLINE, Sci::SCI_NEWLINE,
        Sci::SCI_TAB,     Sci::SCI_BACKTAB,    Sci::SCI_PASTE,
    };
    return std::find(std::begin(replacing), std::end(replacing), messageOf(key))
           != std::end(replacing);
}

bool EditorKeys::isBoundTo(const QKeyEvent &key, int message) const
{
    return messageOf(key) == message;
}

int EditorKeys::messageOf(const QKeyEvent &key) const
{
    // QScintilla's keys are a key code with its modifiers, the keypad's left out; it takes
    // Enter for Return and Backtab for Shift+Tab.
    int code = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    // Enter on the keypad thus becomes plain Key_Return and finds the same binding as the main
    // key.
    Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (code == Qt::Key_Backtab) {
        code = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    const int pressed = code | int(modifiers);
    for (const QsciCommand *bound : m_editor.standardCommands()->commands()) {
        // The first command in the table's order wins, and a match needs exactly the same
        // modifiers.
        if (bound->key() == pressed || bound->alternateKey() == pressed)
            return bound->command();
    }
    // Callers compare the result with Scintilla message numbers, none of which is 0, so an unbound
    // key matches no command and belongs to no run.
    return 0;
}
