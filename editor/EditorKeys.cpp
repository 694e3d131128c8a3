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
    const int letter = key & ~int(Qt::KeyboardModifierMask);
    const int modifiers = key & int(Qt::KeyboardModifierMask);
    if (letter == Qt::Key_Delete && (modifiers & Qt::CTRL))
        return true;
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
        if (isMenuKey(command->key()))
            command->setKey(0);
        if (isMenuKey(command->alternateKey()))
            command->setAlternateKey(0);
    }
}

bool EditorKeys::sendWithoutText(QKeyEvent &key) const
{
    if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || key.text().isEmpty()
        || !key.text().front().isPrint())
        return false;
    QKeyEvent bare(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                   key.nativeVirtualKey(), key.nativeModifiers(), QString(), key.isAutoRepeat(),
                   key.count(), key.device());
    QCoreApplication::sendEvent(&m_editor, &bare);
    key.setAccepted(bare.isAccepted());
    return true;
}

EditorKeys::Command EditorKeys::commandOf(const QKeyEvent &key) const
{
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

bool EditorKeys::isBoundTo(const QKeyEvent &key, int message) const
{
    // QScintilla's keys are a key code with its modifiers, the keypad's left out.
    const int pressed = key.key() | int(key.modifiers() & ~Qt::KeypadModifier);
    for (const QsciCommand *bound : m_editor.standardCommands()->commands()) {
        if (bound->command() == message
            && (bound->key() == pressed || bound->alternateKey() == pressed))
            return true;
    }
    return false;
}
