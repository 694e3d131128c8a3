#pragma once

#include <QFileDialog>

class QLabel;
class QListWidget;

/// Qt's file dialog with the rules of ours. A name to save under must lie in a folder that
/// exists, which the dialog itself tells the user, staying open with the name as typed. And
/// since Qt's listings leave out every name that is not UTF-8 (see FileName.h), the Open
/// dialog lists the files of such names in the folder shown in a list of its own below,
/// where Return or a double click opens one; a name to save under of that kind is checked
/// by its own bytes. Without Q_OBJECT of its own, so that a desktop's own dialog is still used
/// where there is one (Qt uses none for a subclass with a meta-object of its own).
class FileDialog : public QFileDialog
{
public:
    FileDialog(const QString &title, const QString &folder, const QString &filter,
               AcceptMode mode);

    /// The file chosen, from either list or the name field.
    QString chosenFile() const;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// False, having told the user, when the name chosen lies in no existing folder.
    bool folderExists(const QString &chosen);
    /// False when the name chosen is of a file that is there and the user would not replace.
    bool mayReplace(const QString &chosen);
    void addForeignNames();
    /// The files of the folder shown whose names Qt leaves out, as the filter chosen lets
    /// them through.
    void listForeignNames();

    QLabel *m_foreignLabel = nullptr;
    QListWidget *m_foreignNames = nullptr;
    QString m_foreignChoice;
};
