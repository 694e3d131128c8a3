#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/MainChildForm.h"
#include "document/TRichEdit98.h"
#include "platform/Errors.h"
#include "platform/Printing.h"

#include "FakePrintBackend.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QStringList lines(const QString &text)
{
    QStringList all = text.split('\n');
    if (all.last().isEmpty())
        all.removeLast();
    return all;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

struct PdfWord
{
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

struct PdfPage
{
    double width, height;
};

// Every word of a PDF with its box, as pdftotext finds them.
std::pair<QList<PdfPage>, QList<PdfWord>> pdfWords(const QString &pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    QList<PdfPage> pages;
    QList<PdfWord> words;
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
        R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QRegularExpressionMatch &match : tag.globalMatch(html)) {
        if (!match.captured(1).isEmpty()) {
            pages.append({match.captured(1).toDouble(), match.captured(2).toDouble()});
            continue;
        }
        words.append({int(pages.size()), match.captured(3).toDouble(),
                      match.captured(4).toDouble(), match.captured(5).toDouble(),
                      match.captured(6).toDouble(), match.captured(7)});
    }
    return {pages, words};
}

} // namespace

/// File > Print, Print Setup and the frame's print button.
class TestPrinting : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;

    TMainChildForm *newDocument(const QString &text)
    {
        return newTestDocument(*m_frame, text);
    }

    TMainChildForm *openDocument(const QString &name, const QByteArray &content)
    {
        m_frame->OpenDocumentFile(m_home->writeFile(m_home->workFolder() + '/' + name, content));
        return m_frame->activeDocument();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_frame = startTestFrame(*m_home);
    }

    void cleanup()
    {
        for (TMainChildForm *document : m_frame->documents())
            document->richEdit()->setModified(false);
        m_frame.reset();
        m_home.reset();
    }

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
        const QString caption = fileName.isEmpty() ? QStringLiteral("<Untitled>")
                                                   : m_home->workFolder() + '/' + fileName;
        QCOMPARE(document->caption(), caption);

        prompts.answerPrint(copies);
        QAction *print = command.startsWith("Button_") ? m_frame->action(command)
                                                       : document->action(command);
        print->trigger();

        QVERIFY(prompts.allAnswered());
        QStringList titles;
        for (int copy = 1; copy <= copies; ++copy)
            titles.append(QString::number(copy) + " - " + caption);
        QCOMPARE(backend.titles(), titles);
        const QStringList expectedRows = lines(QString(text).remove('\r'));
        for (const FakePrintBackend::Job &job : std::as_const(backend.jobs)) {
            QCOMPARE(job.printer, &currentPrinter());
            QCOMPARE(job.copyCount, 1);
            QCOMPARE(job.pages.size(), 1);
            // Empty lines paint nothing.
            QCOMPARE(job.rows(), expectedRows.filter(QRegularExpression(".")));
        }
    }

    void cancelledDialogsChangeNothing()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *document = newDocument(QStringLiteral("text"));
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
        QCOMPARE(prompts.printDialogs, QList<QPrinter *>(4, &currentPrinter()));
        QCOMPARE(backend.titles(), QStringList(3, "1 - <Untitled>"));
        QCOMPARE(backend.jobs[0].orientation, QPageLayout::Landscape);
        QCOMPARE(backend.jobs[0].pages, QList<QStringList>({{"second"}}));
        QCOMPARE(backend.jobs[2].outputFileName, chosenFile);
        QCOMPARE(backend.jobs[2].orientation, QPageLayout::Landscape);
        QCOMPARE(backend.jobs[2].pages, QList<QStringList>({{"first"}}));
        currentPrinter().setPageOrientation(QPageLayout::Portrait);
        currentPrinter().setOutputFileName(QString());
    }

    void printDialogOffersTheCopiesLastChosenInItsWindow()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        TMainChildForm *first = newDocument(QStringLiteral("first"));
        TMainChildForm *second = newDocument(QStringLiteral("second"));
        QList<int> offered;
        const auto note = [&offered](QPrinter &printer) { offered.append(printer.copyCount()); };

        prompts.answerPrint(3, note).answerPrint(1, note).answerPrint(0, note);
        first->action("MainMenu_Datei_Drucken")->trigger();
        second->action("MainMenu_Datei_Drucken")->trigger();
        first->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(offered, QList<int>({1, 1, 3}));
        QCOMPARE(backend.jobs.size(), 4);
    }

    void printSystemFailureIsShownOnce()
    {
        ScriptedPrompter prompts;
        FakePrintBackend backend;
        backend.failure = QStringLiteral("The printer \"Office\" refused the print job.");
        TMainChildForm *document = openDocument("kept.txt", "kept text\r\n");
        document->richEdit()->insertLine(1, "added");
        const QString text = document->richEdit()->text();

        prompts.answerPrint(3).answer(PromptButton::Ok);
        document->action("MainMenu_Datei_Drucken")->trigger();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, backend.failure);
        QCOMPARE(prompts.asked[0].icon, PromptIcon::Error);
        QCOMPARE(document->richEdit()->text(), text);
        QVERIFY(document->richEdit()->isModified());
        QCOMPARE(TempHome::readFile(document->caption()), QByteArray("kept text\r\n"));
    }

    void unwritablePdfFileIsReported()
    {
        ScriptedPrompter prompts;
        TMainChildForm *document = newDocument(QStringLiteral("text"));
        const QString target = m_home->workFolder() + "/no such folder/out.pdf";

        prompts.answerPrint(1, [&](QPrinter &printer) { printer.setOutputFileName(target); })
            .answer(PromptButton::Ok);
        document->action("MainMenu_Datei_Drucken")->trigger();
        currentPrinter().setOutputFileName(QString());

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text,
                 "The print job \"1 - <Untitled>\" could not be sent to the file \"" + target
                     + "\": the file cannot be written.");
    }

    // The control's print operation, on a real PDF printer.
    void pagesHoldEveryLineWrappedInOrder()
    {
        QStringList text;
        for (int i = 1; i <= 160; ++i)
            text.append(QStringLiteral("Line %1 of the letter").arg(i, 3, 10, QChar('0')));
        QStringList words;
        for (int i = 1; i <= 120; ++i)
            words.append(QStringLiteral("word%1").arg(i));
        text.insert(40, words.join(' '));
        text.insert(100, QString(300, 'x') + QStringLiteral("END"));
        const QString document = text.join('\n');

        TRichEdit98 edit;
        edit.setText(document);
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("letter.pdf"));
        edit.print(printer, QStringLiteral("1 - letter.txt"));

        QVERIFY(run("pdfinfo", {printer.outputFileName()}).contains(
            QRegularExpression("Title: +1 - letter.txt\n")));
        const auto [pages, found] = pdfWords(printer.outputFileName());
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QString printed;
        QSet<double> rowsOfLongLine;
        int longWordRows = 0;
        double lastTop = -1;
        for (const PdfWord &word : found) {
            const PdfPage &page = pages[word.page - 1];
            QVERIFY2(word.xMin >= 0 && word.xMax <= page.width && word.yMin >= 0
                         && word.yMax <= page.height,
                     qPrintable(word.text));
            printed += word.text;
            if (word.text.startsWith("word"))
                rowsOfLongLine.insert(word.page * 10000 + word.yMin);
            if (word.text.startsWith("xxx") && word.yMin != lastTop)
                ++longWordRows;
            lastTop = word.yMin;
        }
        QCOMPARE(printed, withoutBlanks(document));
        QVERIFY(rowsOfLongLine.size() > 1);
        QVERIFY(longWordRows > 1);
    }

    void noPrinterIsReported()
    {
        TRichEdit98 edit;
        edit.setText(QStringLiteral("text"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
        if (printer.outputFormat() != QPrinter::PdfFormat)
            QSKIP("this machine's print system has a default printer");
        try {
            edit.print(printer, QStringLiteral("1 - <Untitled>"));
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
        edit.print(printer, QStringLiteral("1 - <Untitled>"));
        QVERIFY(run("pdfinfo", {printer.outputFileName()}).contains(
            QRegularExpression("Pages: +1\n")));
    }
};

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printing.moc"
