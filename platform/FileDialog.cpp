/*
 * Runs Qt's file dialog with a second list for names that are not UTF-8 and with its own checks
 * before saving. The first showing for opening adds that list under Qt's widgets, and it is filled
 * again when the folder or the filter changes. Activating a line there stores its path in
 * m_foreignChoice and ends the dialog, and chosenFile() prefers that path. For saving, accept()
 * checks the folder first and then leaves the question about replacing to mayReplace or to Qt.
 */
#include "FileDialog.h"

#include "FileName.h"
#include "RegularFile.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The patterns of a filter as Qt writes it: "Text Files (*.txt *.me)".
QList<QRegularExpression> filterPatterns(const QString &filter)
{
    // The last parenthesis is taken, so one in the description does no harm: "Notes (old) (*.txt
    // *.me)" gives "*.txt" and "*.me". A filter without any is read as patterns throughout.
    const qsizetype open = filter.lastIndexOf(u'(');
    const QString patterns = open < 0 ? filter : filter.mid(open + 1).chopped(1);
    QList<QRegularExpression> matchers;
    for (const QString &pattern : patterns.split(u' ', Qt::SkipEmptyParts))
        matchers.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(
            pattern, QRegularExpression::UnanchoredWildcardConversion)));
    return matchers;
}

} // namespace

FileDialog::FileDialog(const QString &title, const QString &folder, const QString &filter,
                       AcceptMode mode)
    : QFileDialog(nullptr, title, folder, filter)
{
    setAcceptMode(mode);
    setFileMode(mode == AcceptOpen ? ExistingFile : AnyFile);
}

QString FileDialog::chosenFile() const
{
    return m_foreignChoice.isEmpty() ? selectedFiles().value(0) : m_foreignChoice;
}

void FileDialog::showEvent(QShowEvent *event)
{
    QFileDialog::showEvent(event);
    // A null list means it was not added yet, so showing the dialog again adds no second one.
    if (!m_foreignNames && acceptMode() == AcceptOpen)
        addForeignNames();
}

void FileDialog::addForeignNames()
{
    // A desktop's own dialog has no layout of Qt's, nor a list to add to.
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!grid)
        return;
    m_foreignLabel = new QLabel(QStringLiteral("Files whose names are not &UTF-8:"), this);
    m_foreignNames = new QListWidget(this);
    m_foreignNames->setObjectName(QStringLiteral("foreignNames"));
    m_foreignNames->setMaximumHeight(m_foreignNames->fontMetrics().height() * 5);
    m_foreignLabel->setBuddy(m_foreignNames);
    // Read before anything is added, since adding the label makes the grid grow.
    const int row = grid->rowCount();
    grid->addWidget(m_foreignLabel, row, 0, 1, grid->columnCount());
    grid->addWidget(m_foreignNames, row + 1, 0, 1, grid->columnCount());
    connect(m_foreignNames, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        m_foreignChoice = item->data(Qt::UserRole).toString();
        // QDialog's accept ends the dialog straight away, passing by the checks of this class and
        // of QFileDialog, which look at Qt's own selection and not at this list.
        QDialog::accept();
    });
    connect(this, &QFileDialog::directoryEntered, this, &FileDialog::listForeignNames);
    connect(this, &QFileDialog::filterSelected, this, &FileDialog::listForeignNames);
    listForeignNames();
}

void FileDialog::listForeignNames()
{
    m_foreignNames->clear();
    const QString folder = directory().absolutePath();
    const QList<QRegularExpression> patterns = filterPatterns(selectedNameFilter());
    // The filter is matched against the name as shown, while the item keeps the path with its
    // escapes, from which the real bytes can be had again.
    for (const QByteArray &entry : folderEntries(folder)) {
        const QString shown = shownFileName(fileNameFromBytes(entry));
        const QString path = folder + u'/' + fileNameFromBytes(entry);
        // Hidden names stay hidden, as in Qt's list.
        if (entry.isValidUtf8() || entry.startsWith('.') || fileKind(path) != FileKind::Regular)
            continue;
        const auto matches = [&](const QRegularExpression &pattern) {
            return pattern.match(shown).hasMatch();
        };
        if (!patterns.isEmpty() && std::none_of(patterns.begin(), patterns.end(), matches))
            continue;
        auto *item = new QListWidgetItem(shown, m_foreignNames);
        item->setData(Qt::UserRole, path);
    }
    m_foreignNames->sortItems();
    m_foreignLabel->setVisible(m_foreignNames->count() > 0);
    m_foreignNames->setVisible(m_foreignNames->count() > 0);
}

void FileDialog::accept()
{
    // A desktop's own dialog (no layout of Qt's) has closed by now, under its own rules.
    const QString chosen = selectedFiles().value(0);
    if (acceptMode() != AcceptSave || !layout() || chosen.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    if (!folderExists(chosen))
        return;
    // Qt would ask the system about another name than this one.
    if (chosen != shownFileName(chosen)) {
        // The name contains an escaped byte here, so the check goes by its real bytes, and
        // QDialog's accept then skips Qt's own question.
        if (mayReplace(chosen))
            QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

bool FileDialog::folderExists(const QString &chosen)
{
    const QString folder = QFileInfo(chosen).absolutePath();
    // A folder typed is entered by the dialog, not saved to.
    if (isFolder(chosen) || isFolder(folder))
        return true;
    QMessageBox::warning(
        this, windowTitle(),
        QStringLiteral("The folder \"%1\" does not exist.").arg(shownFileName(folder)));
    return false;
}

bool FileDialog::mayReplace(const QString &chosen)
{
    // A link is followed, so one whose target is missing counts as no file and is not asked about.
    if (!fileExists(chosen))
        return true;
    return QMessageBox::warning(this, windowTitle(),
                                QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                    .arg(shownFileName(QFileInfo(chosen).fileName())),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
