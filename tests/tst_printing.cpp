/*
 * Tests printing at three levels: plain functions such as printSequence() and planPrintJobs()
 * checked against tables, the edit control's own print operation, and whole windows driven through
 * their menu actions. A window test queues its dialog answers on a ScriptedPrompter before it
 * triggers an action, then compares what a FakePrintBackend recorded. Other tests print real PDF
 * files and read them back with pdfinfo and pdftotext, which have to be installed. init() and
 * cleanup() put a new home folder and main frame around each test and data row. The printer behind
 * currentPrinter() is shared by the windows, so tests that change its output file, page order or
 * margins set them back themselves.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Errors.h"
#include "platform/PrintMargins.h"
#include "platform/Printing.h"
#include "platform/Settings.h"

#include "FakePrintBackend.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// plannedJobs_data() puts lists of these into a table column, which needs the element type known
// to Qt's meta-type system. The macro specialises a Qt template, so it stands at global scope and
// not in the unnamed namespace below.
Q_DECLARE_METATYPE(PlannedJob)

namespace {

// Splits at line feeds only, so a caller with CRLF text removes the carriage returns first.
// "a\nb\n" gives {"a", "b"}, and an empty text gives an empty list, not one empty line.
QStringList lines(const QString &text)
{
    // split() returns at least one entry even for an empty text, which is why last() may be called
    // without a check.
    QStringList all = text.split('\n');
    if (all.last().isEmpty())
        all.removeLast();
    return all;
}

// Returns the standard output of a command line tool. A tool that cannot be started, takes longer
// than 30 seconds or exits with an error gives a null string, so the caller's comparison is what
// fails, without the tool's own message.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Line breaks and the form feed pdftotext puts after a page count as white space too. Comparing
// without them makes a text and its printed form equal wherever the rows were wrapped.
QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// A word on a page, with its box in PDF points measured from the top left corner of the page.
struct PdfWord
{
    // Counts from 1, so the page's size is at index page - 1 of the list that pdfWords() returns
    // beside the words.
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

// In points, like the word boxes, so that the two can be compared directly.
struct PdfPage
{
    double width, height;
};

// Every word of a PDF with its box, as pdftotext finds them.
std::pair<QList<PdfPage>, QList<PdfWord>> pdfWords(const QString &pdf)
{
    // With -bbox the tool writes a page element followed by the word elements of that page; the
    // final "-" sends this to standard output instead of a file.
    const QString html = run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    QList<PdfPage> pages;
    QList<PdfWord> words;
    // One pattern with two alternatives keeps pages and words in the order of the document. Groups
    // 1 and 2 belong to a page, groups 3 to 7 to a word.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
        R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QRegularExpressionMatch &match : tag.globalMatch(html)) {
        // Group 1 is empty when the word alternative matched, so this test tells the two kinds
        // apart.
        if (!match.captured(1).isEmpty()) {
            pages.append({match.captured(1).toDouble(), match.captured(2).toDouble()});
            continue;
        }
        // The number of pages seen so far is the number of the page this word is on: after the
        // second page element, words get page 2.
        words.append({int(pages.size()), match.captured(3).toDouble(),
                      match.captured(4).toDouble(), match.captured(5).toDouble(),
                      match.captured(6).toDouble(), match.captured(7)});
    }
    return {pages, words};
}

// The text of every page of a PDF file, page by page.
QStringList pdfPages(const QString &pdf)
{
    QStringList pages;
    // The total comes from pdfinfo. If the tool fails, nothing is captured, toInt() gives 0 and
    // the result is an empty list.
    const QRegularExpression count(QStringLiteral("Pages: +(\\d+)\n"));
    const int total = count.match(run("pdfinfo", {pdf})).captured(1).toInt();
    for (int page = 1; page <= total; ++page) {
        // Giving the same number as first (-f) and last (-l) page limits pdftotext to that page;
        // it counts from 1.
        const QString number = QString::number(page);
        pages.append(withoutBlanks(run("pdftotext", {"-f", number, "-l", number, pdf, "-"})));
    }
    return pages;
}

// Numbered lines, a page of them and more.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("Line %1 of the letter").arg(i, 4, 10, QChar('0')));
    return lines.join('\n');
}

// One job of one copy of every page, as a single Print of one copy makes it.
PrintOutcome printOnce(TRichEdit98 &edit, QPrinter &printer, const QString &title)
{
    // The empty braces leave the page selection at its defaults, and the callback answers true at
    // each progress step, so the job runs to its end.
    return edit.print(printer, {{title, 1}}, {}, [](const PrintProgress &) { return true; });
}

// The text printed once by a control of its own onto a PDF file in `folder`, as one job
// titled `title`; the file's path.
QString printedPdf(const QString &text, const QTemporaryDir &folder, const QString &title)
{
    // Both the control and the printer live only in this function; the path is all that is handed
    // back. The file disappears with `folder`, so the caller has to keep that object until it has
    // read the PDF. A second call with the same folder prints to the same file name.
    TRichEdit98 edit;
    edit.buffer().setText(text);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("printed.pdf"));
    printOnce(edit, printer, title);
    return printer.outputFileName();
}

} // namespace

/// File > Print, Print Setup and the frame's print button.
class TestPrinting : public QObject
{
    Q_OBJECT

private:
    // The frame is started on this home folder, so the folder is made first and removed last.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;

    // Opens a document in the frame of the running test, so it may be called only between init()
    // and cleanup().
    TMainChildForm *newDocument(const QString &text)
    {
        return newTestDocument(*m_frame, text);
    }

    // A new document of exactly three pages on the recording backend, printed once; its
    // pages as printed.
    QList<QStringList> threePages(FakePrintBackend &backend, ScriptedPrompter &prompts)
    {
        // The first print only measures how many rows a page holds, so 400 lines have to be more
        // than one page can take. The second text is two and a half pages long: at 60 rows a page
        // it has 150 lines, giving pages of 60, 60 and 30 rows. No row count is fixed here, so the
        // paper and font may change.
        TMainChildForm *probe = newDocument(numberedLines(400));
        prompts.answerPrint(1);
        probe->action("MainMenu_Datei_Drucken")->trigger();
        const int perPage = int(backend.jobs.last().pages.first().size());
        probe->richEdit()->buffer().setText(numberedLines(2 * perPage + perPage / 2));
        prompts.answerPrint(1);
        probe->action("MainMenu_Datei_Drucken")->trigger();
        const QList<QStringList> pages = backend.jobs.last().pages;
        // On failure QCOMPARE returns without a value, which this function cannot do, so the check
        // sits in a lambda. A failure is recorded, but the function goes on and returns the pages
        // it has. Both prints remain in backend.jobs, and callers clear them before their own
        // print.
        [&] { QCOMPARE(pages.size(), 3); }();
        return pages;
    }

    // Writes the file into the work folder and opens it through the frame. The result is the
    // active document, which relies on the frame activating what it has just opened.
    TMainChildForm *openDocument(const QString &name, const QByteArray &content)
    {
        m_frame->OpenDocumentFile(m_home->writeFile(m_home->workFolder() + '/' + name, content));
        return m_frame->activeDocument();
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so files and
    // windows of one row are not there for the next.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_frame = startTestFrame(*m_home);
    }

    // Called after a failed test as well. The modified flags are cleared first so that closing the
    // frame finds no unsaved changes to ask about; by then the test's ScriptedPrompter is gone.
    // The frame goes before the home folder it was started on.
    void cleanup()
    {
        for (TMainChildForm *document : m_frame->documents())
            document->richEdit()->setModified(false);
        m_frame.reset();
        m_home.reset();
    }

    // A null file name means a document that was never saved. The command's prefix decides where
    // the action is looked up: "Button_" in the frame, anything else in the document window.
    void everyCopyIsAJobOfItsOwn_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("command");

        QTest::newRow("never saved, one copy")
            << QString() << "Dear reader,\nthis is a note.\n" << 1 << "MainMenu_Datei_Drucken";
        QTest::newRow("saved file, three copies")
            << "letter.txt" << "First line\r\nSecond line\r\n\r\nFourth line" << 3
            << "MainMenu_Datei_Drucken";
        // An empty document still has to print one page per copy, with no rows on it.
        QTest::newRow("empty document, two copies, frame button")
            << QString() << QString() << 2 << "Button_Drucken";
    }

    void everyCopyIsAJobOfItsOwn()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, text);
        QFETCH(int, copies);
        QFETCH(QString, command);
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *document = fileName.isEmpty() ? newDocument(text)
                                                      : openDocument(fileName, text.toUtf8());
        // The caption is also the second half of the job title, so a saved file is printed under
        // its full path.
        const QString caption = fileName.isEmpty() ? QStringLiteral("<Untitled>")
                                                   : m_home->workFolder() + '/' + fileName;
        QCOMPARE(document->caption(), caption);

        prompts.answerPrint(copies);
        QAction *print = command.startsWith("Button_") ? m_frame->action(command)
                                                       : document->action(command);
        print->trigger();

        QVERIFY(prompts.allAnswered());
        QStringList titles;
        // Copies are numbered from 1: two copies of an unsaved text are "1 - <Untitled>" and "2 -
        // <Untitled>".
        for (int copy = 1; copy <= copies; ++copy)
            titles.append(QString::number(copy) + " - " + caption);
        QCOMPARE(backend.titles(), titles);
        // Carriage returns go first because lines() splits at line feeds. The saved file's text
        // becomes four entries, the third of them empty, and the filter below leaves three rows to
        // expect.
        const QStringList expectedRows = lines(QString(text).remove('\r'));
        for (const FakePrintBackend::Job &job : std::as_const(backend.jobs)) {
            // Compares addresses: the job has to go to the shared printer itself, not to a copy of
            // it.
            QCOMPARE(job.printer, &currentPrinter());
            // Stays 1 even when three copies were chosen, since each copy is a job already; a
            // higher count would multiply them.
            QCOMPARE(job.copyCount, 1);
            QCOMPARE(job.pages.size(), 1);
            // Empty lines paint nothing.
            QCOMPARE(job.rows(), expectedRows.filter(QRegularExpression(".")));
        }
    }

    // Zero copies and an empty setup answer stand for dialogs that were cancelled. Neither may
    // leave a job, a message or a changed page layout behind.
    void cancelledDialogsChangeNothing()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *document = newDocument(QStringLiteral("text"));
        // Taken as a value, so later changes to the shared printer do not reach it.
        const QPageLayout before = currentPrinter().pageLayout();

        prompts.answerPrint(0).answerPrinterSetup({});
        document->action("MainMenu_Datei_Drucken")->trigger();
        document->action("MainMenu_Datei_DruckerEinrichten")->trigger();

        QVERIFY(prompts.allAnswered());
        QVERIFY(backend.jobs.isEmpty());
        QVERIFY(currentPrinter().pageLayout().isEquivalentTo(before));
        QCOMPARE(currentPrinter().pageLayout().orientation(), before.orientation());
        QVERIFY(prompts.asked.isEmpty());
    }

    // Sets the orientation through one window and the output file through another, then checks
    // that prints from both windows see the two settings.
    void onePrinterForEveryWindow()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        QTemporaryDir out;
        TMainChildForm *first = newDocument(QStringLiteral("first"));
        TMainChildForm *second = newDocument(QStringLiteral("second"));
        const QString chosenFile = out.filePath("chosen.pdf");

        prompts.answerPrinterSetup([](QPrinter &printer) {
            printer.setPageOrientation(QPageLayout::Landscape);
        });
        first->action("MainMenu_Datei_DruckerEinrichten")->trigger();
        prompts.answerPrint(1);
        second->action("MainMenu_Datei_Drucken")->trigger();
        // A printer picked in the print dialog of one window stays for the others.
        prompts.answerPrint(1, [&](QPrinter &printer) { printer.setOutputFileName(chosenFile); });
        second->action("MainMenu_Datei_Drucken")->trigger();
        prompts.answerPrint(1);
        first->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        // Four dialogs were shown, one Print Setup and three Print, and each was given the same
        // printer object.
        QCOMPARE(prompts.printDialogs, QList<QPrinter *>(4, &currentPrinter()));
        // The numbering starts again with each print, so three prints of one copy have the same
        // title.
        QCOMPARE(backend.titles(), QStringList(3, "1 - <Untitled>"));
        QCOMPARE(backend.jobs[0].orientation, QPageLayout::Landscape);
        QCOMPARE(backend.jobs[0].pages, QList<QStringList>({{"second"}}));
        // The third print came from the first window and its answer set no file. The name can only
        // come from the dialog of the second window.
        QCOMPARE(backend.jobs[2].outputFileName, chosenFile);
        QCOMPARE(backend.jobs[2].orientation, QPageLayout::Landscape);
        QCOMPARE(backend.jobs[2].pages, QList<QStringList>({{"first"}}));
        // The printer outlives this test's frame, so the landscape format and the file name would
        // carry over into the next test.
        currentPrinter().setPageOrientation(QPageLayout::Portrait);
        currentPrinter().setOutputFileName(QString());
    }

    // The printer is shared, but the number of copies is remembered for each window.
    void printDialogOffersTheCopiesLastChosenInItsWindow()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *first = newDocument(QStringLiteral("first"));
        TMainChildForm *second = newDocument(QStringLiteral("second"));
        QList<int> offered;
        // Runs when the dialog is shown and notes the copy count the printer holds then, before
        // the scripted answer takes effect.
        const auto note = [&offered](QPrinter &printer) { offered.append(printer.copyCount()); };

        prompts.answerPrint(3, note).answerPrint(1, note).answerPrint(0, note);
        first->action("MainMenu_Datei_Drucken")->trigger();
        second->action("MainMenu_Datei_Drucken")->trigger();
        first->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        // The first window offers 1 and gets 3; the second still offers 1; the first then offers
        // its 3 again. With the last dialog cancelled, 3 + 1 + 0 copies make the four jobs checked
        // next.
        QCOMPARE(offered, QList<int>({1, 1, 3}));
        QCOMPARE(backend.jobs.size(), 4);
    }

    // Three copies are asked for while the backend refuses each job, yet one message is expected:
    // the first failure ends the whole print.
    void printSystemFailureIsShownOnce()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        backend.failure = QStringLiteral("The printer \"Office\" refused the print job.");
        TMainChildForm *document = openDocument("kept.txt", "kept text\r\n");
        // An unsaved change makes the later checks meaningful. Printing may neither clear the
        // modified flag nor write the new text to the file, which still has to hold "kept text".
        document->richEdit()->insertLine(1, "added");
        const QString text = document->richEdit()->buffer().text();

        prompts.answerPrint(3).answer(PromptButton::Ok);
        document->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, backend.failure);
        QCOMPARE(prompts.asked[0].icon, PromptIcon::Error);
        QCOMPARE(document->richEdit()->buffer().text(), text);
        QVERIFY(document->richEdit()->isModified());
        QCOMPARE(TempHome::readFile(document->caption()), QByteArray("kept text\r\n"));
    }

    // Works without the recording backend, so the real path to a PDF file is taken, towards a
    // folder that does not exist.
    void unwritablePdfFileIsReported()
    {
        ScriptedPrompter prompts;
        TMainChildForm *document = newDocument(QStringLiteral("text"));
        const QString target = m_home->workFolder() + "/no such folder/out.pdf";

        prompts.answerPrint(1, [&](QPrinter &printer) { printer.setOutputFileName(target); })
            .answer(PromptButton::Ok);
        document->action("MainMenu_Datei_Drucken")->trigger();
        // Done before the checks, because a failing check leaves the function at once and the bad
        // file name would stay on the shared printer.
        currentPrinter().setOutputFileName(QString());

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text,
                 "The print job \"1 - <Untitled>\" could not be sent to the file \"" + target
                     + "\": the file cannot be written.");
    }

    // `first` and `last` count pages from 1, as the user does, while the resulting sequence counts
    // from 0. A `last` of 0 means up to the end.
    void printSequence_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("lastPageFirst");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<int>>("sequence");
        QTest::newRow("everything") << 3 << 1 << 0 << true << false << 1 << QList<int>{0, 1, 2};
        QTest::newRow("one page of three") << 3 << 2 << 2 << true << false << 1 << QList<int>{1};
        QTest::newRow("range past the end") << 3 << 2 << 9 << true << false << 1
                                            << QList<int>{1, 2};
        // The range starts at page 4 of 3, so nothing is left to print; an end beyond the text, as
        // in the row above, is only cut back.
        QTest::newRow("range beyond the end") << 3 << 4 << 9 << true << false << 1 << QList<int>{};
        QTest::newRow("last page first") << 3 << 1 << 0 << true << true << 1
                                         << QList<int>{2, 1, 0};
        QTest::newRow("collated copies") << 2 << 1 << 0 << true << false << 3
                                         << QList<int>{0, 1, 0, 1, 0, 1};
        QTest::newRow("copies not collated") << 2 << 1 << 0 << false << false << 3
                                             << QList<int>{0, 0, 0, 1, 1, 1};
        // The order is reversed within each copy: pages 2 to 3 are indices 1 and 2, backwards 2,
        // 1, and two collated copies give 2, 1, 2, 1.
        QTest::newRow("range, last first, two collated copies")
            << 5 << 2 << 3 << true << true << 2 << QList<int>{2, 1, 2, 1};
        QTest::newRow("an empty text is one page") << 1 << 1 << 0 << true << false << 2
                                                   << QList<int>{0, 0};
    }

    void printSequence()
    {
        QFETCH(int, pageCount);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, collate);
        QFETCH(bool, lastPageFirst);
        QFETCH(int, copies);
        // The leading :: is needed because this test has the same name as the function it tests
        // and would hide it.
        QTEST(::printSequence(pageCount, {first, last, collate, lastPageFirst}, copies),
              "sequence");
    }

    // A printer gets one numbered job for each copy. A file gets a single job, titled as copy 1,
    // that carries the number of copies itself.
    void plannedJobs_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<PlannedJob>>("jobs");
        QTest::newRow("printer, one copy") << false << 1 << QList<PlannedJob>{{"1 - a.txt", 1}};
        QTest::newRow("printer, three copies")
            << false << 3
            << QList<PlannedJob>{{"1 - a.txt", 1}, {"2 - a.txt", 1}, {"3 - a.txt", 1}};
        // A second job would replace the file the first one wrote.
        QTest::newRow("file, three copies") << true << 3 << QList<PlannedJob>{{"1 - a.txt", 3}};
    }

    void plannedJobs()
    {
        QFETCH(bool, toFile);
        QFETCH(int, copies);
        QTEST(planPrintJobs(toFile, copies, "a.txt"), "jobs");
    }

    // A leading "~" stands for the home folder, which differs between machines; the test puts the
    // real path in. Only the last suffix of the file name is replaced, and a dot at the start of
    // the name or in a folder does not begin a suffix.
    void proposedPdfFiles_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("pdf");
        QTest::newRow("never saved") << QString() << "~/Untitled.pdf";
        QTest::newRow("text file") << "/srv/notes/letter.txt" << "/srv/notes/letter.pdf";
        QTest::newRow("two suffixes") << "/srv/a.tar.gz" << "/srv/a.tar.pdf";
        QTest::newRow("no suffix") << "/srv/README" << "/srv/README.pdf";
        QTest::newRow("all suffix") << "/srv/.profile" << "/srv/.profile.pdf";
        QTest::newRow("a dot in the folder") << "/srv/v1.2/notes" << "/srv/v1.2/notes.pdf";
        QTest::newRow("blanks") << "/srv/my notes/a b.txt" << "/srv/my notes/a b.pdf";
        // Printing must never write over the document's own file.
        QTest::newRow("a text file called .pdf") << "/srv/odd.pdf" << "/srv/odd.pdf.pdf";
    }

    void proposedPdfFiles()
    {
        QFETCH(QString, document);
        QFETCH(QString, pdf);
        // The pattern is anchored, so only a "~" at the very start is replaced.
        QCOMPARE(proposedPdfFile(document), pdf.replace(QRegularExpression("^~"), QDir::homePath()));
    }

    // The print dialog proposes the document's own PDF, also after a print, whose job title
    // the printer keeps.
    void printDialogProposesTheDocumentsPdf()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *saved = openDocument("letter.txt", "text\n");
        TMainChildForm *untitled = newDocument(QStringLiteral("text"));

        // The first two dialogs belong to the saved file; the second opens after a job has been
        // printed. The third is cancelled, since the proposal is noted without a print.
        prompts.answerPrint(1).answerPrint(1).answerPrint(0);
        saved->action("MainMenu_Datei_Drucken")->trigger();
        saved->action("MainMenu_Datei_Drucken")->trigger();
        untitled->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        const QString pdf = m_home->workFolder() + "/letter.pdf";
        QCOMPARE(prompts.proposedPdfFiles,
                 QStringList({pdf, pdf, QDir::homePath() + "/Untitled.pdf"}));
    }

    // What the print dialog chose of the pages, through the window and the recording backend,
    // on a text of three pages.
    void pagesAsChosen_data()
    {
        QTest::addColumn<int>("first"); // 0: the whole document
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("lastPageFirst");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<QList<int>>>("jobs"); // the pages of each job, from 0

        QTest::newRow("everything") << 0 << 0 << false << false << 1 << true
                                    << QList<QList<int>>{{0, 1, 2}};
        QTest::newRow("pages 2 to 2") << 2 << 2 << false << false << 1 << true
                                      << QList<QList<int>>{{1}};
        QTest::newRow("pages 2 to 9") << 2 << 9 << false << false << 1 << true
                                      << QList<QList<int>>{{1, 2}};
        QTest::newRow("last page first") << 0 << 0 << true << false << 1 << true
                                         << QList<QList<int>>{{2, 1, 0}};
        // On a printer two copies are two jobs with the same pages.
        QTest::newRow("pages 1 to 2, two copies, printer")
            << 1 << 2 << false << false << 2 << true << QList<QList<int>>{{0, 1}, {0, 1}};
        // On a file the two copies are one job, so collating shows in the order of pages within
        // it: 0, 1, 2, 0, 1, 2 here, and 0, 0, 1, 1, 2, 2 in the next row.
        QTest::newRow("two copies to a file, collated")
            << 0 << 0 << false << true << 2 << true << QList<QList<int>>{{0, 1, 2, 0, 1, 2}};
        QTest::newRow("two copies to a file, not collated")
            << 0 << 0 << false << true << 2 << false << QList<QList<int>>{{0, 0, 1, 1, 2, 2}};
        QTest::newRow("pages 2 to 3 last first, two copies to a file")
            << 2 << 3 << true << true << 2 << true << QList<QList<int>>{{2, 1, 2, 1}};
    }

    void pagesAsChosen()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, lastPageFirst);
        QFETCH(bool, toFile);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<QList<int>>, jobs);
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        const QList<QStringList> pages = threePages(backend, prompts);
        // Removes the two prints threePages() made. `toFile` is set only after them, so they ran
        // as ordinary printer jobs.
        backend.jobs.clear();
        backend.toFile = toFile;

        prompts.answerPrint(copies, [&](QPrinter &printer) {
            // With 0 the range is not touched, so the row also checks that the printer starts out
            // on the whole document.
            if (first > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(first, last);
            }
            printer.setPageOrder(lastPageFirst ? QPrinter::LastPageFirst
                                               : QPrinter::FirstPageFirst);
            printer.setCollateCopies(collate);
        });
        m_frame->activeDocument()->action("MainMenu_Datei_Drucken")->trigger();
        // Put back before the checks, so a row that fails does not pass its page order or
        // collation on to the next.
        currentPrinter().setPageOrder(QPrinter::FirstPageFirst);
        currentPrinter().setCollateCopies(true);

        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        // Has to come before the loop, which uses the same index for both lists.
        QCOMPARE(backend.jobs.size(), jobs.size());
        for (qsizetype job = 0; job < jobs.size(); ++job) {
            QList<QStringList> expected;
            // The expected content is looked up among the pages recorded by threePages(), so {2,
            // 1} means the third page's rows, then the second's.
            for (int page : jobs.at(job))
                expected.append(pages.at(page));
            QCOMPARE(backend.jobs.at(job).pages, expected);
        }
        // The next dialog offers the whole document again.
        prompts.answerPrint(0, [](QPrinter &printer) {
            // A failure here leaves only the lambda, but Qt Test still records it against the
            // running test.
            QCOMPARE(printer.printRange(), QPrinter::AllPages);
        });
        m_frame->activeDocument()->action("MainMenu_Datei_Drucken")->trigger();
    }

    // Pages that do not exist print nothing, and the user is told so.
    void pagesBeyondTheEndPrintNothing()
    {
        // Two copies of pages 4 to 5 are asked for on a text of three pages. That gives one
        // message, not one for each copy, and no job at all.
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        threePages(backend, prompts);
        backend.jobs.clear();

        prompts
            .answerPrint(2,
                         [](QPrinter &printer) {
                             printer.setPrintRange(QPrinter::PageRange);
                             printer.setFromTo(4, 5);
                         })
            .answer(PromptButton::Ok);
        m_frame->activeDocument()->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        QVERIFY(backend.jobs.isEmpty());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].caption, "Quillnote");
        QCOMPARE(prompts.asked[0].icon, PromptIcon::Error);
        // The message names the document by its caption and gives the page number as the user
        // chose it, counted from 1.
        QCOMPARE(prompts.asked[0].text, "Nothing was printed: \"<Untitled>\" has 3 pages, and the "
                                        "pages chosen begin at page 4.");
    }

    // Long printing shows its progress page by page; Cancel between two pages drops the job
    // in print, starts no further copy and leaves the document as it was.
    void cancelStopsBetweenPages_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("cancelAt"); // the page, counted over all copies
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("one copy, at its third page")
            << 1 << 3 << QStringList() << QStringList{"1 - <Untitled>"};
        // Page 12 has to fall into the second copy, so the 600 lines must fill 6 to 11 pages. With
        // 10 pages, copy 1 is pages 1 to 10 and page 12 is the second page of copy 2. Copy 1 stays
        // printed, copy 2 is dropped and copy 3 is never begun.
        QTest::newRow("three copies, in the second")
            << 3 << 12 << QStringList{"1 - <Untitled>"} << QStringList{"2 - <Untitled>"};
    }

    void cancelStopsBetweenPages()
    {
        QFETCH(int, copies);
        QFETCH(int, cancelAt);
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *document = newDocument(numberedLines(600));
        const QString text = document->richEdit()->buffer().text();

        prompts.answerPrint(copies).cancelProgress(
            [cancelAt](const ScriptedPrompter::ProgressStep &step) {
                // Compares only the beginning, because " of" and the total follow once the number
                // of pages is known. "Printing page 3" would also fit page 30, but page 3 comes
                // first.
                return step.text.startsWith(QStringLiteral("Printing page %1").arg(cancelAt));
            });
        document->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        QTEST(backend.titles(), "printed");
        QTEST(backend.dropped, "dropped");
        QCOMPARE(prompts.progresses.size(), 1);
        const ScriptedPrompter::ProgressRecord &progress = prompts.progresses.first();
        QCOMPARE(progress.prompt.caption, "Printing");
        QVERIFY(progress.cancelled);
        // One step for each page and none after the cancelled one.
        QCOMPARE(progress.steps.size(), cancelAt);
        // No total yet: during the first copy the number of pages is still unknown.
        QCOMPARE(progress.steps.first().text, "Printing page 1");
        // From the second copy on, the pages are known.
        if (copies > 1)
            QVERIFY(progress.steps.last().text.endsWith(
                QStringLiteral(" of %1").arg(backend.jobs.first().pages.size() * copies)));
        // The bar must never move back, although the total may change between steps. Multiplying
        // crosswise compares the fractions without dividing: from 3 of 8 to 4 of 10, 4 * 8 = 32 is
        // not less than 3 * 10 = 30.
        for (qsizetype i = 1; i < progress.steps.size(); ++i)
            QVERIFY(progress.steps[i].done * progress.steps[i - 1].total
                    >= progress.steps[i - 1].done * progress.steps[i].total);
        QCOMPARE(document->richEdit()->buffer().text(), text);
        QVERIFY(!document->isBusy());
    }

    // While it prints, the window runs no other command and does not close: whatever
    // reaches it then (a key that was waiting, a screen reader) is turned away.
    void busyWindowTurnsCommandsAway()
    {
        // Uses the progress callback to act in the middle of a print. It returns false on each
        // path, so nothing is cancelled and the job has to finish in spite of the commands tried.
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *document = newDocument(numberedLines(300));
        QStringList refused;
        prompts.answerPrint(1).cancelProgress([&](const ScriptedPrompter::ProgressStep &step) {
            // Acts once, at the second page. The exact comparison works because a first copy shows
            // no total; the 300 lines have to need at least two pages.
            if (step.text != "Printing page 2")
                return false;
            if (document->isBusy())
                refused.append("busy");
            // Had the command run, the text would be selected and the length above zero.
            document->action("MainMenu_Markierung_AllesMarkieren")->trigger();
            if (document->richEdit()->selLength() == 0)
                refused.append("Select All");
            m_frame->action("Button_Drucken")->trigger();
            document->action("MainMenu_Datei_Drucken")->trigger();
            // Noted without a check of its own. That both print commands were refused shows later:
            // one print dialog, one job, and the single queued answer was enough.
            refused.append("Print");
            // The frame is asked only if the document's window refused, and the entry is made only
            // if both did.
            if (!document->parentWidget()->close() && !m_frame->close())
                refused.append("Close");
            return false;
        });
        document->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(prompts.printDialogs.size(), 1);
        QCOMPARE(refused, QStringList({"busy", "Select All", "Print", "Close"}));
        QCOMPARE(backend.titles(), QStringList{"1 - <Untitled>"});
        QCOMPARE(m_frame->documents(), QList<TMainChildForm *>{document});
        QVERIFY(!document->isBusy());
        // The close refused during the print goes through once the window is no longer busy.
        QVERIFY(document->parentWidget()->close());
    }

    // Copies to a PDF file all go into that one file; a print cut short leaves the file as
    // it was, or no file, and nothing beside it.
    void copiesToAPdfFile_data()
    {
        // The print is always of three copies. Cancelling at page 4 comes after some pages have
        // been produced, so there is unfinished output to clear away.
        QTest::addColumn<bool>("collate");
        QTest::addColumn<int>("cancelAt"); // 0: not cancelled
        QTest::addColumn<bool>("fileBefore");
        QTest::newRow("three copies, collated") << true << 0 << false;
        QTest::newRow("three copies, not collated, over an old file") << false << 0 << true;
        QTest::newRow("cancelled, no file before") << true << 4 << false;
        QTest::newRow("cancelled over an old file") << true << 4 << true;
    }

    void copiesToAPdfFile()
    {
        QFETCH(bool, collate);
        QFETCH(int, cancelAt);
        QFETCH(bool, fileBefore);
        ScriptedPrompter prompts;
        QTemporaryDir out;
        const QString pdf = out.filePath("letter.pdf");
        const QByteArray old = "an older file of that name\n";
        if (fileBefore)
            m_home->writeFile(pdf, old);
        // Long enough for at least two pages, which the check on the finished file depends on.
        TMainChildForm *document = newDocument(numberedLines(120));

        prompts.answerPrint(3, [&](QPrinter &printer) {
            printer.setOutputFileName(pdf);
            printer.setCollateCopies(collate);
        });
        // A callback is set only for the rows that cancel; the others run to the end.
        if (cancelAt > 0)
            prompts.cancelProgress([cancelAt](const ScriptedPrompter::ProgressStep &step) {
                return step.text.startsWith(QStringLiteral("Printing page %1").arg(cancelAt));
            });
        document->action("MainMenu_Datei_Drucken")->trigger();
        currentPrinter().setOutputFileName(QString());
        currentPrinter().setCollateCopies(true);

        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        if (cancelAt > 0) {
            // Hidden entries are listed too, so a temporary file left beside the target would be
            // noticed.
            QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     fileBefore ? QStringList{"letter.pdf"} : QStringList());
            if (fileBefore)
                QCOMPARE(TempHome::readFile(pdf), old);
            return;
        }
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"letter.pdf"});
        // The title is that of copy 1 although the file holds three copies, since they are one
        // job.
        QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression("Title: +1 - <Untitled>\n")));
        const QStringList pages = pdfPages(pdf);
        // Needs a multiple of three, and at least two pages a copy: with single pages, collated
        // and uncollated files would look the same.
        QVERIFY2(pages.size() % 3 == 0 && pages.size() >= 6, qPrintable(pages.join('|')));
        const qsizetype perCopy = pages.size() / 3;
        QStringList copy;
        // Picks out one whole copy. With two pages a copy, collated output has it at indices 0 and
        // 1, uncollated output at 0 and 3.
        for (qsizetype page = 0; page < perCopy; ++page)
            copy.append(pages.at(collate ? page : page * 3));
        QCOMPARE(copy.join(QString()), withoutBlanks(numberedLines(120)));
        for (qsizetype page = 0; page < pages.size(); ++page) {
            // Index of the first page that should read the same. With two pages a copy, page 4
            // matches page 0 when collated (4 % 2) and page 3 when not (4 / 3 * 3 in whole
            // numbers).
            const qsizetype same = collate ? page % perCopy : page / 3 * 3;
            QCOMPARE(pages.at(page), pages.at(same));
        }
    }

    // The control's print operation, on a real PDF printer.
    void pagesHoldEveryLineWrappedInOrder()
    {
        // Builds a text over several pages with two lines that cannot fit in one row: one of 120
        // words, which can break at its blanks, and one of 300 letters without any, which has to
        // be broken inside the word.
        QStringList text;
        for (int i = 1; i <= 160; ++i)
            text.append(QStringLiteral("Line %1 of the letter").arg(i, 3, 10, QChar('0')));
        QStringList words;
        for (int i = 1; i <= 120; ++i)
            words.append(QStringLiteral("word%1").arg(i));
        text.insert(40, words.join(' '));
        text.insert(100, QString(300, 'x') + QStringLiteral("END"));
        const QString document = text.join('\n');

        QTemporaryDir out;
        const QString pdf = printedPdf(document, out, QStringLiteral("1 - letter.txt"));

        QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression("Title: +1 - letter.txt\n")));
        const auto [pages, found] = pdfWords(pdf);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        // The words are joined in the order pdftotext gives them, so a line lost, doubled or out
        // of order changes the result.
        QString printed;
        QSet<double> rowsOfLongLine;
        int longWordRows = 0;
        double lastTop = -1;
        for (const PdfWord &word : found) {
            const PdfPage &page = pages[word.page - 1];
            // Each box has to lie wholly on its own page, which catches text running over the edge
            // of the paper.
            QVERIFY2(word.xMin >= 0 && word.xMax <= page.width && word.yMin >= 0
                         && word.yMax <= page.height,
                     qPrintable(word.text));
            printed += word.text;
            // Page and top are packed into one number so that rows at the same height on different
            // pages stay apart: a top of 72 gives 10072 on page 1 and 20072 on page 2. Page
            // heights in points are far below 10000.
            if (word.text.startsWith("word"))
                rowsOfLongLine.insert(word.page * 10000 + word.yMin);
            // The long word comes back in pieces, and a piece counts as a new row when its top
            // differs from that of the word before. The starting value of -1 lies outside the
            // page, so the first comparison always differs.
            if (word.text.startsWith("xxx") && word.yMin != lastTop)
                ++longWordRows;
            lastTop = word.yMin;
        }
        // Blanks are left out because wrapping replaces some of them and splits the long word.
        QCOMPARE(printed, withoutBlanks(document));
        QVERIFY(rowsOfLongLine.size() > 1);
        QVERIFY(longWordRows > 1);
    }

    // A plain-text editor prints the characters as typed, not the font's ligatures of them:
    // a PDF reads back as the text was.
    void charactersArePrintedAsTyped()
    {
        // Chosen for fi, ff, fl, ffi and ffl, the letter groups many fonts draw as a single glyph.
        const QString text = QStringLiteral("five fifty office fluffy\nafflict waffle");
        QTemporaryDir out;
        const QString pdf = printedPdf(text, out, QStringLiteral("1 - ligatures.txt"));
        // trimmed() takes off the line end and form feed that pdftotext adds; the line break
        // inside the text has to survive.
        QCOMPARE(run("pdftotext", {pdf, "-"}).trimmed(), text);
    }

    // The margins a page gets: as asked, but never nearer the edge than the printer can
    // print, and never so wide that no room is left for the text.
    void marginsOnThePaper_data()
    {
        // Lists of four are left, top, right and bottom in millimetres, the order the test uses to
        // fill and read PrintMargins.
        QTest::addColumn<QMarginsF>("least");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QList<int>>("given");
        QTest::newRow("the whole page printable") << QMarginsF() << QList<int>{20, 20, 20, 20}
                                                  << QList<int>{20, 20, 20, 20};
        QTest::newRow("none, on the whole page") << QMarginsF() << QList<int>{0, 0, 0, 0}
                                                 << QList<int>{0, 0, 0, 0};
        // Each side is raised on its own: 2 becomes 5 and 6 where the printer's minimum is larger,
        // while 20 stays above 7 and 8.
        QTest::newRow("nearer than the printer prints")
            << QMarginsF(5, 6, 7, 8) << QList<int>{2, 2, 20, 20} << QList<int>{5, 6, 20, 20};
        // A4 is 210 mm by 297 mm: a third of each is the most a margin takes.
        QTest::newRow("wider than the paper") << QMarginsF() << QList<int>{150, 200, 150, 200}
                                              << QList<int>{70, 99, 70, 99};
    }

    void marginsOnThePaper()
    {
        QFETCH(QMarginsF, least);
        QFETCH(QList<int>, asked);
        // The minimum is passed twice, as the current margins and as the least allowed, so the
        // layout is valid before the asked margins are applied.
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, least,
                             QPageLayout::Millimeter, least);
        const QPageLayout laid =
            withPrintMargins(a4, {asked[0], asked[1], asked[2], asked[3]});
        const PrintMargins given = printMarginsOf(laid);
        QTEST((QList<int>{given.left, given.top, given.right, given.bottom}), "given");
        QCOMPARE(laid.pageSize().id(), QPageSize::A4);
    }

    // [Print] keeps the margins; what is not a margin there is the default 20 mm.
    void marginsInTheSettingsFile()
    {
        // Shows the cases side by side: 35 is taken, "wide" is no number, -3 is negative, and
        // BottomMargin stands only in another section. The last three each fall back to 20.
        const QString file = m_home->writeFile(
            m_home->workFolder() + "/margins.ini",
            "[Print]\nLeftMargin=35\nTopMargin=wide\nRightMargin=-3\n[Other]\nBottomMargin=1\n");
        QCOMPARE(readPrintMargins(file), (PrintMargins{35, 20, 20, 20}));
        writePrintMargins(file, {1, 2, 3, 4});
        QCOMPARE(readPrintMargins(file), (PrintMargins{1, 2, 3, 4}));
        // Writing replaces the lines that exist, adds the absent BottomMargin at the end of
        // [Print] and leaves the key of the same name in [Other] alone.
        QCOMPARE(TempHome::readFile(file), "[Print]\nLeftMargin=1\nTopMargin=2\nRightMargin=3\n"
                                           "BottomMargin=4\n[Other]\nBottomMargin=1\n");
        QCOMPARE(readPrintMargins(m_home->workFolder() + "/none.ini"), PrintMargins());
    }

    // Every window prints within the margins of Print Setup, 20 mm until they are set there;
    // Print Setup keeps them in the settings file.
    void pagesKeepTheMarginsOfPrintSetup()
    {
        ScriptedPrompter prompts;
        QTemporaryDir out;
        TMainChildForm *first = newDocument(QStringLiteral("Topleft word"));
        TMainChildForm *second = newDocument(QStringLiteral("Topleft word"));
        // Prints to a real PDF and returns the top left corner of its first word in points. A PDF
        // without words gives 0, 0, which misses the expected positions, so the test fails instead
        // of reading an empty list.
        const auto firstWord = [&](TMainChildForm *document, const QString &name) {
            const QString pdf = out.filePath(name);
            prompts.answerPrint(1, [&](QPrinter &printer) { printer.setOutputFileName(pdf); });
            document->action("MainMenu_Datei_Drucken")->trigger();
            const QList<PdfWord> words = pdfWords(pdf).second;
            return words.isEmpty() ? QPointF() : QPointF(words[0].xMin, words[0].yMin);
        };
        // The top of the first row (its font's ascent) and the left of its first letter.
        const auto at = [](QPointF point, qreal left, qreal top) {
            // An inch is 72 points or 25.4 mm, so 20 mm is about 56.7 points and 40 mm about
            // 113.4. Two points of tolerance allow for the space between a letter and its box.
            constexpr qreal pointsPerMm = 72 / 25.4;
            return qAbs(point.x() - left * pointsPerMm) < 2
                   && qAbs(point.y() - top * pointsPerMm) < 2;
        };

        // Has to run before Print Setup, since it shows the 20 mm default. The later print comes
        // from the second window, though the margins were set through the first.
        const QPointF before = firstWord(first, "before.pdf");
        prompts.answerPrinterSetup([](QPrinter &printer) {
            printer.setPageMargins(QMarginsF(40, 30, 10, 10), QPageLayout::Millimeter);
        });
        first->action("MainMenu_Datei_DruckerEinrichten")->trigger();
        const QPointF after = firstWord(second, "after.pdf");
        // Resets the shared printer before any check can end the test.
        applyPrintMargins(currentPrinter(), PrintMargins());
        currentPrinter().setOutputFileName(QString());

        QVERIFY(prompts.allAnswered());
        const auto where = [](QPointF point) {
            return QStringLiteral("%1, %2").arg(point.x()).arg(point.y());
        };
        QVERIFY2(at(before, 20, 20), qPrintable(where(before)));
        QVERIFY2(at(after, 40, 30), qPrintable(where(after)));
        QCOMPARE(readPrintMargins(appSettings().SettingsFileName), (PrintMargins{40, 30, 10, 10}));
    }

    void noPrinterIsReported()
    {
        TRichEdit98 edit;
        edit.buffer().setText(QStringLiteral("text"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
        // Clearing the file name returns a QPrinter to native output if the system has a printer.
        // Still being on PDF here, with no file, is the state of having no printer that this test
        // needs.
        if (printer.outputFormat() != QPrinter::PdfFormat)
            QSKIP("this machine's print system has a default printer");
        try {
            printOnce(edit, printer, QStringLiteral("1 - <Untitled>"));
            // Reached only if nothing was thrown; without it a silent print would pass the test.
            QFAIL("printing without a printer raised no error");
        } catch (const QuillnoteError &error) {
            QCOMPARE(error.message(), "The print job \"1 - <Untitled>\" could not be printed: "
                                      "there is no printer. Choose one in the Print dialog.");
        }
    }

    void emptyTextIsOneBlankPage()
    {
        TRichEdit98 edit;
        QTemporaryDir out;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("empty.pdf"));
        printOnce(edit, printer, QStringLiteral("1 - <Untitled>"));
        // The line break in the pattern keeps a count such as 10 from matching.
        QVERIFY(run("pdfinfo", {printer.outputFileName()}).contains(
            QRegularExpression("Pages: +1\n")));
    }
};

// Written out instead of QTEST_MAIN because the windows under test need a QuillnoteApplication. It
// is created before the test object and so outlives it.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printing.moc"
