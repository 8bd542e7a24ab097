// The document form as a user drives it with the keyboard and the mouse on the shown window:
// choosing the customer, typing lines, registering and closing.

#include "DocumentFixture.h"

#include "app/CopieInUso.h"
#include "documents/Documenti.h"
#include "documents/Riferimenti.h"
#include "documents/Tabelle.h"
#include "masterdata/RArticoli.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/CloseBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class DocumentiTastieraTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Fattura', 7)",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Indirizzo, Divisa) "
                 "VALUES (1, 'Rossi Anna', 'Via Roma 1', 'EUR')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Indirizzo, Divisa) "
                 "VALUES (2, 'Bianchi Mario', 'Via Po 2', 'EUR')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Indirizzo, Divisa) "
                 "VALUES (3, 'Bianchi Luca', 'Via Tevere 3', 'EUR')",
                 "INSERT INTO FORNITORI (Cod_Cli, Id_Cli, nominativo, Indirizzo, Divisa) "
                 "VALUES (1, 'F1', 'Verdi Spa', 'Via Adige 4', 'EUR')",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Cartoleria', 1, 'N')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) "
                 "VALUES (1, '1001', 'Penna blu', 1, 1)",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
                 "VALUES (1, 1, 0, 0, 2, 2.44, 'EUR')",
             })
            Exec(QLatin1String(sql));
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{"TIPO", "Fattura"},
               {"CAUSALE", "VEN"},
               {"PUNTATORE", "Fattura"},
               {"SERIE", "A"},
               {"NUMERAZIONE", {}},
               {"INTESTAZIONE", {}},
               {"TOTALI", {}},
               {"SCADENZE", {}},
               {"COLONNACOLLI", {}},
               {"COLONNACODICE", "Codice Interno"}});
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        // The workstation keeps this switch as a boolean: the cases that read amounts turn it on.
        Profile(QStringLiteral("CalcoloAutomatico"), false);
        Profile(QStringLiteral("AliquotaIvaStandard"), 1);
        Profile(QStringLiteral("RicercaSupporto"), true); // no supplier catalogue in this company
        Setting(QStringLiteral("DECIMALI"), 2);
        TDati::RefreshQuery(m_dati->Clienti);
        m_main = new test::TMain;
    }
    void TearDown() override
    {
        delete m_main.data();
        DocumentTest::TearDown();
    }
    TFDocumenti *Open()
    {
        auto *form = new TFDocumenti(m_main);
        form->show();
        ShowActive(form);
        QApplication::processEvents();
        form->PageControl1->setCurrentWidget(form->TabIntestazione);
        return form;
    }
    // Types into the customer field and leaves it with Enter, as the user does.
    static void TypeSubject(TFDocumenti &form, const QString &text)
    {
        QLineEdit *edit = form.ComboSoggetto->CodeEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The customer "Rossi" typed, and the lines' page shown: its grid.
    static ui::DBGrid *LinesOfRossi(TFDocumenti &form)
    {
        TypeSubject(form, QStringLiteral("Rossi"));
        form.PageControl1->setCurrentWidget(form.TabDistinta);
        return form.DBGrid1;
    }
    // Types `text` over the open cell editor's value and leaves it with Enter.
    static void Retype(QLineEdit &editor, const QString &text)
    {
        editor.selectAll();
        QTest::keyClicks(&editor, text);
        QTest::keyClick(&editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    // The grid cell of a field on the current row.
    static QModelIndex Cell(const TFDocumenti &form, const QString &campo)
    {
        const auto *model = qobject_cast<const db::DatasetModel *>(form.DBGrid1->model());
        for (int c = 0; model && c < model->columnCount(); ++c)
            if (model->FieldNameAt(c).compare(campo, Qt::CaseInsensitive) == 0)
                return model->index(form.DBGrid1->currentIndex().row(), c);
        ADD_FAILURE() << "no column " << campo.toStdString();
        return {};
    }
    // Types into a cell as the keyboard does (each key to the widget that has the focus): the
    // cell made current, the text typed, a key to leave.
    static void TypeCell(TFDocumenti &form, const QString &campo, const QString &text,
                         Qt::Key leave = Qt::Key_Return)
    {
        ui::DBGrid *grid = form.DBGrid1;
        grid->setCurrentIndex(Cell(form, campo));
        grid->setFocus();
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid) << "typing opened no editor";
        QTest::keyClick(editor, leave);
        // The code's search is queued behind the key, as the event loop would run it next.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    static QVariant Line(const TFDocumenti &form, const char *field)
    {
        return form.Righe()->FieldByName(QLatin1String(field)).Value();
    }
    static QVariant Header(const TFDocumenti &form, const char *field)
    {
        return form.Intestazione()->FieldByName(QLatin1String(field)).Value();
    }
    // A new line in the lines of "Rossi" with the blue pen (1001) typed in its code column.
    static ui::DBGrid *NewPenLine(TFDocumenti &form)
    {
        ui::DBGrid *grid = LinesOfRossi(form);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        TypeCell(form, QStringLiteral("Interno"), QStringLiteral("1001"));
        EXPECT_EQ(Line(form, "CodiceArticolo").toInt(), 1);
        return grid;
    }

    QPointer<QWidget> m_main;
};

TEST_F(DocumentiTastieraTest, TheCustomerIsChosenByCodeOrNameTypedOrFromTheList)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;

    // A unique start of a name, with Enter.
    TypeSubject(*form, QStringLiteral("Rossi"));
    EXPECT_EQ(Header(*form, "Codice").toInt(), 1);
    EXPECT_EQ(Header(*form, "Indirizzo").toString(), QStringLiteral("Via Roma 1"));
    EXPECT_EQ(form->ComboSoggetto->DescriptionLabel()->text(), QStringLiteral("Rossi Anna"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rossi Anna"));

    // The code itself.
    TypeSubject(*form, QStringLiteral("3"));
    EXPECT_EQ(Header(*form, "Codice").toInt(), 3);
    EXPECT_EQ(Header(*form, "Indirizzo").toString(), QStringLiteral("Via Tevere 3"));

    // A start that fits two customers opens the list on them; Down and Enter take the second.
    TypeSubject(*form, QStringLiteral("Bianchi"));
    QListWidget *list = form->ComboSoggetto->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Bianchi Luca")));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->ComboSoggetto->List(), nullptr);
    EXPECT_EQ(Header(*form, "Codice").toInt(), 2);
    EXPECT_EQ(Header(*form, "Indirizzo").toString(), QStringLiteral("Via Po 2"));

    // Alt+Down opens the whole list; a click takes a row.
    QTest::keyClick(form->ComboSoggetto->CodeEdit(), Qt::Key_Down, Qt::AltModifier);
    list = form->ComboSoggetto->List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    QListWidgetItem *rossi = list->findItems(QStringLiteral("Rossi Anna"), Qt::MatchStartsWith).value(0);
    ASSERT_NE(rossi, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rossi).center());
    QApplication::processEvents();
    EXPECT_EQ(Header(*form, "Codice").toInt(), 1);

    // The button opens it too; Esc closes it and the customer stays.
    QTest::mouseClick(form->ComboSoggetto->SearchButton(), Qt::LeftButton);
    list = form->ComboSoggetto->List();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(form->ComboSoggetto->List(), nullptr);
    EXPECT_EQ(Header(*form, "Codice").toInt(), 1);

    // The carrier, a supplier, is chosen the same way; its address follows.
    form->PageControl1->setCurrentWidget(form->TabTrasporto);
    QLineEdit *vettore = form->ComboVettore->CodeEdit();
    vettore->setFocus();
    QTest::keyClicks(vettore, QStringLiteral("Verdi"));
    QTest::keyClick(vettore, Qt::Key_Return);
    EXPECT_EQ(Header(*form, "Vettore").toInt(), 1);
    EXPECT_EQ(Header(*form, "IndirizzoVettore").toString(), QStringLiteral("Via Adige 4"));
    form->PageControl1->setCurrentWidget(form->TabIntestazione);

    // An unknown text is refused in Italian and changes nothing.
    TypeSubject(*form, QStringLiteral("Zorro"));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: Zorro")});
    EXPECT_EQ(Header(*form, "Codice").toInt(), 1);
    form->close();
}

// The code a clerk knows a customer by (its Id_Cli, "C7") is found, with Enter or leaving the
// field with Tab, without any message.
TEST_F(DocumentiTastieraTest, TheSubjectIsFoundByItsOwnCode)
{
    Exec(QStringLiteral("INSERT INTO CLIENTI (Cod_Cli, Id_Cli, nominativo, Indirizzo, Divisa) "
                        "VALUES (7, 'C7', 'Neri Carla', 'Via Arno 7', 'EUR')"));
    TDati::RefreshQuery(m_dati->Clienti);
    TFDocumenti *form = Open();
    ui::DialogScript script;
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Return ? "Enter" : "Tab");
        TypeSubject(*form, QStringLiteral("Rossi"));
        QLineEdit *edit = form->ComboSoggetto->CodeEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("C7"));
        QTest::keyClick(edit, leave);
        QApplication::processEvents();
        EXPECT_EQ(Header(*form, "Codice").toInt(), 7);
        EXPECT_EQ(Header(*form, "Indirizzo").toString(), QStringLiteral("Via Arno 7"));
        EXPECT_EQ(form->ComboSoggetto->DescriptionLabel()->text(), QStringLiteral("Neri Carla"));
    }
    EXPECT_EQ(script.Texts(), QStringList());
    form->close();
}

// A pupil chosen as the customer, with school books managed: the header's additional line (30
// characters) names the school and the class, the school's name cut when both do not fit.
TEST_F(DocumentiTastieraTest, APupilsClassStaysInTheHeaderBesideItsSchool)
{
    Setting(QStringLiteral("GESTIONELIBRI"), QStringLiteral("S"));
    for (const char *sql : {
             "INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('LIC', 'Liceo Volta')",
             "INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('ICS', "
             "'Istituto Comprensivo Statale Dante Alighieri')",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, COD_IST, CLASSE, DIVISA) "
             "VALUES (5, 'Neri Lucia', 'LIC', '3A', 'EUR')",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, COD_IST, CLASSE, DIVISA) "
             "VALUES (6, 'Gialli Paolo', 'ICS', '1A', 'EUR')",
         })
        Exec(QLatin1String(sql));
    TDati::RefreshQuery(m_dati->Clienti);
    TFDocumenti *form = Open();
    ui::DialogScript script;
    for (const auto &[cliente, aggiuntiva] : {std::pair{"Neri", "Liceo Volta Classe: 3A"},
                                              std::pair{"Gialli", "Istituto Comprensiv Classe: 1A"}}) {
        SCOPED_TRACE(cliente);
        TypeSubject(*form, QLatin1String(cliente));
        EXPECT_EQ(Header(*form, "Aggiuntiva").toString(), QLatin1String(aggiuntiva));
    }
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

TEST_F(DocumentiTastieraTest, EsciDropsEveryCopyWhileTheWorkstationStillReadsItsStore)
{
    // The main window keeps readers open on the store: a list read a screen at a time.
    db::Database &local = *m_dati->Database3;
    local.ExecSQL(QStringLiteral("CREATE TABLE Lettura (N INTEGER PRIMARY KEY)"));
    local.ExecSQL(
        QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
                       "INSERT INTO Lettura SELECT n FROM c"));
    db::Table lettura(&local, QStringLiteral("Lettura"));
    lettura.Open();
    ASSERT_TRUE(lettura.CanFetchMore());
    const auto copie = [&local] {
        QStringList found;
        QSqlQuery query = local.Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (query.next()) {
            const QString name = query.value(0).toString();
            if (QRegularExpression(QStringLiteral("^(Int|Mov|Iva|Scad|Tot|Det)[0-9]+$"))
                    .match(name)
                    .hasMatch())
                found << name;
        }
        return found;
    };
    const QStringList prima = copie();

    ui::DialogScript script;
    for (int volta = 0; volta < 3; ++volta) {
        TFDocumenti *form = Open();
        QPointer<TFDocumenti> aperta(form);
        EXPECT_EQ(copie().size(), prima.size() + 6);
        QTest::mouseClick(form->Button4, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(aperta.isNull() || !aperta->isVisible());
    }
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(copie(), prima);
    EXPECT_TRUE(app::CopieInUso().isEmpty()) << app::CopieInUso().join(QLatin1Char(' ')).toStdString();
    // The reader goes on where it was.
    lettura.Last();
    EXPECT_EQ(lettura.FieldByName(QStringLiteral("N")).AsInteger(), 5000);
}

TEST_F(DocumentiTastieraTest, ALineTypedInTheGridResolvesItsCodeAndReadsItalianNumbers)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = LinesOfRossi(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(form->Righe()->State(), db::DataSetState::Insert);

    // The code, left with Enter: the article's description and price come.
    TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1001"));
    EXPECT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
    EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));
    EXPECT_DOUBLE_EQ(Line(*form, "UnitarioIE").toDouble(), 2);

    // A decimal quantity with a comma; a whole-number column refuses one, keeping its editor.
    TypeCell(*form, QStringLiteral("Confezione"), QStringLiteral("2,5"), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(Line(*form, "Confezione").toDouble(), 2.5);
    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("2,5"));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Colli: '2,5' non è un numero intero valido")});
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("2,5"));
    Retype(*editor, QStringLiteral("2"));
    EXPECT_EQ(Line(*form, "Colli").toInt(), 2);
    form->Righe()->CheckBrowseMode();
    form->CalcolaTotali();
    // 2 packages of 2.5 at 2.00: 10.00 and its VAT.
    EXPECT_DOUBLE_EQ(Header(*form, "Totale").toDouble(), 12.20);
    form->close();
}

// A line left as it was added is dropped without a word; one with only a quantity typed is
// refused by its code column's title, with the cursor back in that column, by the grid as by
// "Registra", and nothing is stored until it has its code.
TEST_F(DocumentiTastieraTest, ALineWithoutItsCodeIsDroppedWhenEmptyAndRefusedWhenTypedIn)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("2"));
    form->Righe()->CheckBrowseMode();

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(form->Righe()->State(), db::DataSetState::Insert);
    QTest::keyClick(grid, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Righe()->RecordCount(), 1);

    const QString refusal = QStringLiteral("Il campo 'Codice' deve avere un valore.");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCoreApplication::sendPostedEvents();
    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("5"));
    ASSERT_EQ(form->Righe()->State(), db::DataSetState::Insert);
    ASSERT_EQ(Line(*form, "Colli").toInt(), 5);
    ASSERT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Up);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(script.Texts(), QStringList{refusal});
    EXPECT_EQ(form->Righe()->State(), db::DataSetState::Insert);
    EXPECT_EQ(Line(*form, "Colli").toInt(), 5);
    EXPECT_EQ(grid->currentIndex().column(), 0);

    db::Table *testa = form->Intestazione();
    testa->Edit();
    testa->FieldByName(QStringLiteral("Numero")).SetAsInteger(7);
    testa->Post();
    script.Answer(ui::mrYes);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(script.Texts().mid(1), QStringList{refusal});
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt(), 0);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    form->close();
}

// Enter in a column after the code goes on to the next column once the cell took its value; a
// refused value keeps the cell where it is.
TEST_F(DocumentiTastieraTest, EnterAfterTheCodeGoesOnToTheNextColumn)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);

    const int colli = Cell(*form, QStringLiteral("Colli")).column();
    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("3"));
    EXPECT_EQ(Line(*form, "Colli").toInt(), 3);
    EXPECT_EQ(grid->currentIndex().column(), colli + 1);

    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("2,5"));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Colli: '2,5' non è un numero intero valido")});
    EXPECT_EQ(grid->currentIndex().column(), colli);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr); // the refused value's editor is still open
    Retype(*editor, QStringLiteral("4"));
    EXPECT_EQ(Line(*form, "Colli").toInt(), 4);
    EXPECT_EQ(grid->currentIndex().column(), colli + 1);
    form->close();
}

// A code typed in a new line is resolved however the cell is left: Tab, Enter or a click on
// another cell. Each new line starts in the code column, wherever the cursor stood before.
TEST_F(DocumentiTastieraTest, ACodeIsResolvedByTabEnterOrTheMouseAndNewLinesStartInTheCodeColumn)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = LinesOfRossi(*form);
    enum class Leave { Tab, Enter, Mouse };
    for (const Leave leave : {Leave::Tab, Leave::Enter, Leave::Mouse}) {
        SCOPED_TRACE(int(leave));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QApplication::processEvents();
        ASSERT_EQ(form->Righe()->State(), db::DataSetState::Insert);
        ASSERT_EQ(grid->currentIndex().column(), 0);
        for (const QChar c : QStringLiteral("1001"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid) << "typing opened no editor";
        if (leave == Leave::Mouse) {
            const QRect other = grid->visualRect(Cell(*form, QStringLiteral("Colli")));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
            grid->setFocus(Qt::MouseFocusReason); // offscreen windows need the focus said
        } else {
            QTest::keyClick(editor, leave == Leave::Tab ? Qt::Key_Tab : Qt::Key_Return);
        }
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
        EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));
        EXPECT_DOUBLE_EQ(Line(*form, "Confezione").toDouble(), 1);
        // The quantity, so that the next line starts from another column.
        TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("2"));
    }
    form->Righe()->CheckBrowseMode();
    int lines = 0;
    for (form->Righe()->First(); !form->Righe()->Eof(); form->Righe()->Next())
        if (Line(*form, "CodiceArticolo").toInt() == 1) ++lines;
    EXPECT_EQ(lines, 3);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// Leaving a column saves the line: the totals follow each quantity typed, whether the cell is
// left with Enter, Tab or a click on another cell.
TEST_F(DocumentiTastieraTest, LeavingAColumnSavesTheLineAndTheTotalsFollow)
{
    Profile(QStringLiteral("CalcoloAutomatico"), true);
    TFDocumenti *form = Open();
    ASSERT_TRUE(form->CheckCalcolo->isChecked());
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    enum class Leave { Enter, Tab, Mouse };
    // Each quantity at 2.00 plus VAT at 22%.
    for (const auto &[leave, colli, totale] :
         {std::tuple{Leave::Enter, "3", 7.32}, std::tuple{Leave::Tab, "4", 9.76},
          std::tuple{Leave::Mouse, "5", 12.20}}) {
        SCOPED_TRACE(colli);
        if (leave == Leave::Mouse) {
            grid->setCurrentIndex(Cell(*form, QStringLiteral("Colli")));
            grid->setFocus();
            QTest::keyClick(grid, colli[0]);
            const QRect other = grid->visualRect(Cell(*form, QStringLiteral("Confezione")));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
            QApplication::processEvents();
        } else {
            TypeCell(*form, QStringLiteral("Colli"), QLatin1String(colli),
                     leave == Leave::Tab ? Qt::Key_Tab : Qt::Key_Return);
        }
        EXPECT_EQ(form->Righe()->State(), db::DataSetState::Browse);
        EXPECT_EQ(Line(*form, "Colli").toInt(), QByteArray(colli).toInt());
        EXPECT_DOUBLE_EQ(Header(*form, "Totale").toDouble(), totale);
    }
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// An article's description is not typed over: keys on its cell change nothing. A free-text line
// (F2 in the code column) takes its description straight from the keyboard, and once the cell is
// left it is read-only again. F2 on an article line is refused.
TEST_F(DocumentiTastieraTest, OnlyAFreeTextLineTakesADescriptionTyped)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    ASSERT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));
    const auto typeOnDescription = [&](const QString &text) {
        grid->setCurrentIndex(Cell(*form, QStringLiteral("Descrizione")));
        grid->setFocus();
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    typeOnDescription(QStringLiteral("Xy"));
    EXPECT_EQ(QApplication::focusWidget(), grid) << "no editor opened";
    EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));
    grid->setCurrentIndex(Cell(*form, QStringLiteral("Interno")));
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Non è possibile digitare il rigo libero in questa posizione.")});

    // A new free-text line: F2 goes to its description, typed at once.
    QTest::keyClick(grid, Qt::Key_Insert);
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(grid->currentIndex().column(), Cell(*form, QStringLiteral("Descrizione")).column());
    for (const QChar c : QStringLiteral("Trasporto"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(form->Righe()->State(), db::DataSetState::Browse);
    EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Trasporto"));
    EXPECT_EQ(Line(*form, "CodiceArticolo").toInt(), 0);
    // Back on it later, the description is read-only again.
    typeOnDescription(QStringLiteral("Z"));
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Trasporto"));
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
    EXPECT_EQ(script.Texts().size(), 1) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// F3 in the code cell of a new line, before anything is typed, puts the last code searched in it;
// Enter searches it again.
TEST_F(DocumentiTastieraTest, F3PutsTheLastCodeSearchedInTheCodeCellOfANewLine)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_EQ(grid->currentIndex().column(), 0);
    ASSERT_EQ(QApplication::focusWidget(), grid) << "no editor open yet";
    QTest::keyClick(grid, Qt::Key_F3);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "F3 opened the code cell";
    EXPECT_EQ(editor->text(), QStringLiteral("1001"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
    EXPECT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
    EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// Moving onto a line without an article, by keys or by the mouse, puts the grid on its code
// column; an article line keeps the column the user was in.
TEST_F(DocumentiTastieraTest, MovingOntoAFreeTextLineGoesToTheCodeColumn)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    QTest::keyClick(grid, Qt::Key_Insert);
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_F2);
    for (const QChar c : QStringLiteral("Trasporto"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    ASSERT_EQ(form->Righe()->RecordCount(), 2);
    ASSERT_EQ(form->Righe()->State(), db::DataSetState::Browse);

    const int colli = Cell(*form, QStringLiteral("Colli")).column();
    const auto vai = [&](int riga, bool mouse) {
        if (mouse) {
            const QRect rect = grid->visualRect(grid->model()->index(riga, colli));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            QTest::keyClick(grid, riga < grid->currentIndex().row() ? Qt::Key_Up : Qt::Key_Down);
        }
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    };
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "keys");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, colli));
        QApplication::processEvents();
        ASSERT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
        vai(1, mouse);
        EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Trasporto"));
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
        grid->setCurrentIndex(grid->model()->index(1, colli));
        vai(0, mouse);
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, colli))
            << "the article line keeps the column";
    }
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// The code column's button searches the article on the text typed in the cell, as Enter does.
TEST_F(DocumentiTastieraTest, TheCodeColumnsButtonSearchesTheTypedCode)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = LinesOfRossi(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_EQ(grid->currentIndex().column(), 0);
    for (const QChar c : QStringLiteral("1001"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    auto *button = QApplication::focusWidget()->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr) << "the code cell's editor shows its button";
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
    EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));
    EXPECT_EQ(form->Righe()->RecordCount(), 1);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// Typing a model's description in "Documento": the description typed whole wins over a longer
// one that starts with it; typing on reaches the longer one, which Return applies.
TEST_F(DocumentiTastieraTest, TheModelTypedWholeWinsOverOneThatStartsWithIt)
{
    Model(QStringLiteral("FAA"), QStringLiteral("Fattura acquisto"),
          {{"TIPO", "Fattura"}, {"CAUSALE", "ACQ"}, {"COLONNACODICE", "Codice Interno"}});
    TDati::RefreshQuery(m_dati->Modelli);
    TFDocumenti *form = Open();
    ui::DialogScript script;
    form->ComboModello->setFocus();
    for (const auto &[typed, shown] :
         {std::pair{"Fattura", "Fattura"}, std::pair{" a", "Fattura acquisto"}}) {
        SCOPED_TRACE(typed);
        QTest::keyClicks(form->ComboModello, QLatin1String(typed));
        QApplication::processEvents();
        EXPECT_EQ(form->ComboModello->currentText(), QString::fromUtf8(shown));
    }
    QTest::keyClick(form->ComboModello, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Header(*form, "Documento").toString(), QStringLiteral("FAA"));
    form->close();
}

// The model typed in "Documento" of a document with lines applies once the user has chosen it:
// no prefix passed on the way changes the model or asks about the lines' causale, and no key
// typed meanwhile answers that question.
TEST_F(DocumentiTastieraTest, ATypedModelAppliesOnReturnAndAsksAboutTheCausaleOnce)
{
    Model(QStringLiteral("DDT"), QStringLiteral("Documento di trasporto"),
          {{"TIPO", "Documento Trasporto"}, {"CAUSALE", "VEN"}, {"COLONNACODICE", "Codice Interno"}});
    Model(QStringLiteral("DDTA"), QStringLiteral("Ddt fornitore"),
          {{"TIPO", "Documento Trasporto"}, {"CAUSALE", "ACQ"}, {"COLONNACODICE", "Codice Interno"}});
    TDati::RefreshQuery(m_dati->Modelli);
    TFDocumenti *form = Open();
    db::Table *righe = form->Righe();
    for (const char *causale : {"ACQ", "ACQ", "VEN"}) {
        righe->Append();
        righe->FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("Viti"));
        righe->FieldByName(QStringLiteral("Id_Mag")).SetAsString(QLatin1String(causale));
        righe->Post();
    }
    auto causali = [righe] {
        QStringList found;
        for (righe->First(); !righe->Eof(); righe->Next())
            found << righe->FieldByName(QStringLiteral("Id_Mag")).AsString();
        return found;
    };
    const QStringList prima{QStringLiteral("ACQ"), QStringLiteral("ACQ"), QStringLiteral("VEN")};
    ASSERT_EQ(causali(), prima);

    ui::DialogScript script;
    QTest::keyClick(form, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(form->ComboModello->hasFocus());
    QTest::keyClicks(form->ComboModello, QStringLiteral("Ddt f"));
    QApplication::processEvents();
    EXPECT_EQ(form->ComboModello->currentText(), QStringLiteral("Ddt fornitore"));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Header(*form, "Documento").toString(), QStringLiteral("FAT"));
    EXPECT_EQ(causali(), prima);

    script.Answer(ui::mrYes);
    QTest::keyClick(form->ComboModello, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Vuoi modificare la causale di magazzino della distinta "
                                         "articoli, adeguandola così al modello scelto?")});
    EXPECT_EQ(Header(*form, "Documento").toString(), QStringLiteral("DDTA"));
    EXPECT_EQ(causali(), (QStringList{QStringLiteral("ACQ"), QStringLiteral("ACQ"), QStringLiteral("ACQ")}));
    form->close();
}

// Another model chosen in "Documento" looks the subject up again on the model's side: a sale
// keeps the customer and the customer's price list for the lines typed next; a purchase takes the
// supplier of that code, or clears what the customer brought when no supplier has it.
TEST_F(DocumentiTastieraTest, AnotherModelLooksTheSubjectUpAgainOnItsSide)
{
    for (const char *sql : {
             "INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO, IMMEDIATO) VALUES (1, 'Rimessa diretta', 'S')",
             "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (7, 'A7', 'Neri Carlo')",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, RAGIONESOCIALE, INDIRIZZO, PART_IVA, COD_PAG, "
             "COD_AGE, LISTINO, DIVISA) VALUES (4, 'Bianchi Listino', 'Bianchi Srl', 'Via Po 4', "
             "'01234567897', 1, 7, '2', 'EUR')",
             "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
             "VALUES (1, 2, 0, 0, 3, 3.66, 'EUR')",
         })
        Exec(QLatin1String(sql));
    for (const auto &[codice, descrizione, causale] :
         {std::tuple{"DDT", "Documento di trasporto", "VEN"}, std::tuple{"FAA", "Fattura acquisto", "ACQ"}})
        Model(QLatin1String(codice), QLatin1String(descrizione),
              {{"TIPO", "Fattura"},
               {"CAUSALE", causale},
               {"INTESTAZIONE", {}},
               {"TOTALI", {}},
               {"SCADENZE", {}},
               {"COLONNACOLLI", {}},
               {"COLONNACODICE", "Codice Interno"}});
    TDati::RefreshQuery(m_dati->Clienti);
    TDati::RefreshQuery(m_dati->Modelli);

    struct Caso {
        const char *cliente;
        const char *modello;
        const char *indirizzo;  // what the header holds after the change
        const char *ragione;    // RagioneSociale
        int pagamento;          // Cod_Pag, 0 for none
        double prezzoNuovaRiga; // of a line typed afterwards, 0 when none is typed
    };
    for (const Caso &c : {Caso{"Bianchi Listino", "Documento di trasporto", "Via Po 4", "Bianchi Srl", 1, 3},
                          Caso{"Bianchi Listino", "Fattura acquisto", "", "", 0, 0},
                          Caso{"Rossi", "Fattura acquisto", "Via Adige 4", "", 0, 0}}) {
        SCOPED_TRACE(std::string(c.cliente) + " -> " + c.modello);
        TFDocumenti *form = Open();
        ui::DialogScript script;
        TypeSubject(*form, QLatin1String(c.cliente));
        ASSERT_FALSE(Header(*form, "Indirizzo").toString().isEmpty());

        QTest::mouseClick(form->ComboModello, Qt::LeftButton);
        QAbstractItemView *lista = form->ComboModello->view();
        ASSERT_TRUE(lista->isVisible());
        const QModelIndexList trovati =
            lista->model()->match(lista->model()->index(0, 0), Qt::DisplayRole, QString::fromUtf8(c.modello));
        ASSERT_EQ(trovati.size(), 1);
        lista->setCurrentIndex(trovati.first());
        QTest::keyClick(lista, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        ShowActive(form);

        EXPECT_EQ(Header(*form, "Indirizzo").toString(), QLatin1String(c.indirizzo));
        EXPECT_EQ(Header(*form, "RagioneSociale").toString(), QLatin1String(c.ragione));
        EXPECT_EQ(Header(*form, "Cod_Pag").toInt(), c.pagamento);
        if (c.pagamento == 0) {
            EXPECT_TRUE(Header(*form, "PartitaIva").toString().isEmpty());
            EXPECT_EQ(Header(*form, "Agente").toInt(), 0);
        }
        if (c.prezzoNuovaRiga > 0) {
            form->PageControl1->setCurrentWidget(form->TabDistinta);
            form->DBGrid1->setFocus();
            QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
            TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1001"));
            EXPECT_DOUBLE_EQ(Line(*form, "UnitarioIE").toDouble(), c.prezzoNuovaRiga);
        }
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        form->close();
    }
}

TEST_F(DocumentiTastieraTest, WithoutAWorkstationModelTheUserChoosesOneAndARefusalKeepsTheLines)
{
    // A model that numbers nothing: its documents need a number typed.
    Model(QStringLiteral("NOT"), QStringLiteral("Nota senza numero"),
          {{"TIPO", "Fattura"},
           {"CAUSALE", "VEN"},
           {"NUMERAZIONE", "N"},
           {"INTESTAZIONE", {}},
           {"TOTALI", {}},
           {"COLONNACOLLI", {}},
           {"COLONNACODICE", "Codice Interno"}});
    Profile(QStringLiteral("Mod_Pref"), QString());
    TFDocumenti *form = Open();
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Gestione Documenti - ") + form->Tabelle()->NomeCopia(documents::Copia::Mov));
    const auto titoli = [form] {
        QStringList titles;
        for (int c = 0; c < form->DBGrid1->model()->columnCount(); ++c)
            titles << form->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        return titles;
    };
    EXPECT_EQ(titoli().value(0), QStringLiteral("Codice"));
    EXPECT_FALSE(titoli().contains(QStringLiteral("CodiceArticolo")));

    // The model list opens with the mouse and the choice applies the model.
    ui::DialogScript script;
    QTest::mouseClick(form->ComboModello, Qt::LeftButton);
    QAbstractItemView *lista = form->ComboModello->view();
    ASSERT_TRUE(lista->isVisible());
    const QModelIndexList trovati = lista->model()->match(lista->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("Nota senza numero"));
    ASSERT_EQ(trovati.size(), 1);
    lista->setCurrentIndex(trovati.first());
    QTest::keyClick(lista, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(Header(*form, "Documento").toString(), QStringLiteral("NOT"));
    EXPECT_TRUE(Header(*form, "Numero").isNull());
    EXPECT_TRUE(form->ComboSerie->isHidden());
    ShowActive(form);
    LinesOfRossi(*form)->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
    TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1001"));
    ASSERT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));

    // "Registra" is refused; the line the user typed stays.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Numero documento mancante!")});
    EXPECT_EQ(form->Righe()->RecordCount(), 1);
    EXPECT_EQ(form->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(Line(*form, "Descrizione").toString(), QStringLiteral("Penna blu"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), 0);

    // A second line still being typed when "Registra" is clicked stays too.
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
    QApplication::processEvents();
    QTest::keyClick(form->DBGrid1, Qt::Key_F2); // a free-text line takes its description typed
    for (const char c : QByteArray("Nota"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(script.Texts().size(), 2);
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
    form->close();
}

} // namespace

namespace {

// "Causale del trasporto" proposes the usual reasons and still takes any text typed.
TEST_F(DocumentiTastieraTest, TheTransportReasonIsPickedFromItsListOrTyped)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    TypeSubject(*form, QStringLiteral("Rossi"));
    form->PageControl1->setCurrentWidget(form->TabTrasporto);
    QApplication::processEvents();
    QComboBox *causale = nullptr;
    for (QComboBox *combo : form->TabTrasporto->findChildren<QComboBox *>())
        if (combo->findText(QStringLiteral("Reso merci")) >= 0) causale = combo;
    ASSERT_NE(causale, nullptr);
    EXPECT_EQ(causale->count(), 8);

    // Alt+Down opens the list; Down to the reason and Enter picks it.
    causale->setFocus();
    QTest::keyClick(causale, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *lista = causale->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista->window()));
    lista->setCurrentIndex(lista->model()->index(causale->findText(QStringLiteral("Reso merci")), 0));
    QTest::keyClick(lista, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Header(*form, "CausaleTrasporto").toString(), QStringLiteral("Reso merci"));

    // A reason of the user's own, typed.
    QLineEdit *testo = causale->lineEdit();
    testo->setFocus();
    testo->selectAll();
    QTest::keyClicks(testo, QStringLiteral("Omaggio"));
    QTest::keyClick(testo, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Header(*form, "CausaleTrasporto").toString(), QStringLiteral("Omaggio"));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

} // namespace

// The header page shows the customer's "Aggiuntiva" (a pupil's school and class) as the subject
// rule copied it, in a box the user reads but does not type into.
TEST_F(DocumentiTastieraTest, TheHeaderPageShowsTheCustomersAggiuntivaReadOnly)
{
    Exec(QStringLiteral("UPDATE CLIENTI SET AGGIUNTIVA = 'Liceo Volta Classe: 3B' WHERE COD_CLI = 1"));
    TDati::RefreshQuery(m_dati->Clienti);
    TFDocumenti *form = Open();
    ui::DialogScript script;
    TypeSubject(*form, QStringLiteral("Rossi"));
    QLineEdit *aggiuntiva = nullptr;
    for (QLabel *label : form->TabIntestazione->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Aggiuntiva"))
            aggiuntiva = qobject_cast<QLineEdit *>(label->buddy());
    ASSERT_NE(aggiuntiva, nullptr);
    EXPECT_TRUE(aggiuntiva->isVisible());
    EXPECT_EQ(aggiuntiva->text(), QStringLiteral("Liceo Volta Classe: 3B"));
    // Typed over while the header is being edited, it keeps the customer's text.
    form->Intestazione()->Edit();
    EXPECT_TRUE(aggiuntiva->isReadOnly());
    aggiuntiva->setFocus();
    QTest::keyClicks(aggiuntiva, QStringLiteral("xyz"));
    QTest::keyClick(aggiuntiva, Qt::Key_Tab);
    EXPECT_EQ(Header(*form, "Aggiuntiva").toString(), QStringLiteral("Liceo Volta Classe: 3B"));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// The counters of references, packages and packs grow with the lines typed; the form keeps the
// width its model gives it.
TEST_F(DocumentiTastieraTest, TheFormKeepsItsWidthAsLinesAreTyped)
{
    TFDocumenti *form = Open();
    ASSERT_EQ(form->width(), 770);
    form->CheckCalcolo->setChecked(true);
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("1500"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1001"));
    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("2500"));
    QApplication::processEvents();
    const QStringList contatori = [form] {
        QStringList testi;
        for (QLabel *label : form->findChildren<QLabel *>())
            if (label->text().startsWith(QLatin1String("Colli:"))) testi << label->text();
        return testi;
    }();
    ASSERT_EQ(contatori, QStringList{QStringLiteral("Colli: 4000")});
    EXPECT_EQ(form->width(), 770);
    // Each counter is shown whole, inside the form.
    for (QLabel *label : form->findChildren<QLabel *>()) {
        const QString testo = label->text();
        if (!testo.startsWith(QLatin1String("Referenze:")) && !testo.startsWith(QLatin1String("Colli:")) &&
            !testo.startsWith(QLatin1String("Confezioni:")))
            continue;
        EXPECT_TRUE(label->isVisible()) << testo.toStdString();
        EXPECT_GE(label->width(), label->sizeHint().width()) << testo.toStdString();
        const QRect dove(label->mapTo(form, QPoint(0, 0)), label->size());
        EXPECT_TRUE(form->rect().contains(dove)) << testo.toStdString();
    }
}

// The line commands that hold the grid while they work ("Ricalcola Prezzi" by Ctrl+Z answered
// "Sì" in its shown box, "Adegua Quantità Confezione" and "Verifica Riferimenti" from the pop-up
// menu) give the keyboard back to the lines once done, also once a box has had it (a Return typed
// next must not reach "&Registra"), and the line shows its amount ("Importi") at once, not only
// once edited again.
TEST_F(DocumentiTastieraTest, AfterALineCommandTheLinesHaveTheKeyboardAndShowTheirAmounts)
{
    Profile(QStringLiteral("CalcoloAutomatico"), true); // the amounts are worked out only with it
    TFDocumenti *form = Open();
    ASSERT_TRUE(form->CheckCalcolo->isChecked());
    ui::DBGrid *grid = NewPenLine(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    const auto importo = [&] {
        return grid->model()->data(Cell(*form, QStringLiteral("ImportoIE"))).toString();
    };
    const QString prima = importo();
    ASSERT_FALSE(prima.isEmpty());
    for (const char *comando : {"Ricalcola Prezzi", "Adegua Quantità Confezione", "Verifica Riferimenti"}) {
        SCOPED_TRACE(comando);
        ShowActive(form);
        grid->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(grid->hasFocus());
        if (QLatin1String(comando) == QLatin1String("Ricalcola Prezzi")) {
            // The question is a real box: it takes the keyboard, and gives it back only once gone.
            int risposte = 0;
            QTimer::singleShot(0, form, [&risposte] {
                if (QWidget *box = QApplication::activeModalWidget()) {
                    ++risposte;
                    QTest::keyClick(box, Qt::Key_Return); // "Sì", its default
                }
            });
            QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(risposte, 1);
        } else {
            ui::DialogScript nessunMessaggio;
            QAction *azione = form->Azione(QString::fromUtf8(comando));
            ASSERT_NE(azione, nullptr);
            azione->trigger();
            EXPECT_TRUE(nessunMessaggio.Texts().isEmpty())
                << nessunMessaggio.Texts().join(QLatin1Char('|')).toStdString();
        }
        QApplication::processEvents();
        const QWidget *fuoco = form->focusWidget();
        EXPECT_TRUE(fuoco == grid || grid->isAncestorOf(fuoco))
            << (fuoco ? fuoco->metaObject()->className() : "none") << " "
            << (fuoco ? fuoco->objectName().toStdString() : std::string());
        EXPECT_EQ(importo(), prima);
    }
    EXPECT_EQ(form->Righe()->RecordCount(), 1);
    form->close();
}

// An unknown code on a new line opens the article search; Esc there leaves the keyboard in that
// line's code cell: the code typed next fills the new line, never the line above.
TEST_F(DocumentiTastieraTest, EscOnTheArticleSearchKeepsTheKeysInTheNewLine)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_EQ(form->Righe()->State(), db::DataSetState::Insert);
    const int nuova = grid->currentIndex().row();
    {
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
            QApplication::processEvents();
            QWidget *fuoco = QApplication::focusWidget();
            QTest::keyClick(fuoco != nullptr && ricerca.isAncestorOf(fuoco) ? fuoco : &ricerca,
                            Qt::Key_Escape);
        });
        for (const QChar c : QStringLiteral("ZZ99"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TRArticoli")});
    }
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_TRUE(fuoco == grid || grid->isAncestorOf(fuoco))
        << (fuoco ? fuoco->metaObject()->className() : "none");
    EXPECT_EQ(grid->currentIndex().row(), nuova);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    // The next code, typed at once: a second line of pens, the first one as it was.
    if (auto *cella = qobject_cast<QLineEdit *>(fuoco)) cella->selectAll();
    for (const QChar c : QStringLiteral("1001"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    form->Righe()->CheckBrowseMode();
    EXPECT_EQ(form->Righe()->RecordCount(), 2);
    form->Righe()->First();
    EXPECT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// Ctrl+Del on a line not in edit asks, and hides the line on Yes; No and Esc keep it.
TEST_F(DocumentiTastieraTest, CtrlDelHidesTheLineAfterAskingAndNoOrEscKeepsIt)
{
    TFDocumenti *form = Open();
    ui::DBGrid *grid = NewPenLine(*form);
    form->Righe()->CheckBrowseMode();
    grid->setFocus();
    QApplication::processEvents();
    {
        // A real box, answered by its keys once it shows.
        for (const Qt::Key risposta : {Qt::Key_N, Qt::Key_Escape}) {
            int domande = 0;
            QString testo;
            QTimer risponde;
            risponde.setInterval(0);
            QObject::connect(&risponde, &QTimer::timeout, form, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box == nullptr || !box->isVisible() || domande > 0) return;
                ++domande;
                testo = box->text();
                QTest::keyClick(box, risposta, risposta == Qt::Key_N ? Qt::AltModifier : Qt::NoModifier);
                if (box->isVisible()) QTest::keyClick(box, Qt::Key_Escape);
            });
            risponde.start();
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            risponde.stop();
            QApplication::processEvents();
            EXPECT_EQ(domande, 1);
            EXPECT_EQ(testo, QStringLiteral("Eliminare il record?"));
            EXPECT_EQ(form->Righe()->RecordCount(), 1);
        }
    }
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
    }
    EXPECT_EQ(form->Righe()->RecordCount(), 0);
    // Hidden, not deleted: the line stays in the working copy.
    const QString copia = form->Tabelle()->NomeCopia(documents::Copia::Mov);
    EXPECT_EQ(form->Righe()
                  ->GetDatabase()
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(copia))
                  .toInt(),
              1);
    form->close();
}

// A page control turns on Ctrl+Tab and Ctrl+PgDn also from a header field above it ("Data
// Valuta"); in the lines' grid Ctrl+PgDn stays the grid's own.
TEST_F(DocumentiTastieraTest, CtrlTabAndCtrlPgDnTurnThePagesFromTheHeaderAboveThem)
{
    TFDocumenti *form = Open();
    TypeSubject(*form, QStringLiteral("Rossi"));
    for (const Qt::Key tasto : {Qt::Key_Tab, Qt::Key_PageDown}) {
        SCOPED_TRACE(tasto);
        form->EditDataRiferimento->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(form->EditDataRiferimento->hasFocus());
        const int pagina = form->PageControl1->currentIndex();
        QTest::keyClick(form->EditDataRiferimento, tasto, Qt::ControlModifier);
        EXPECT_NE(form->PageControl1->currentIndex(), pagina);
    }
    form->PageControl1->setCurrentWidget(form->TabDistinta);
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabDistinta);
    EXPECT_TRUE(form->DBGrid1->hasFocus());
    form->close();
}

// "&Nominativo" and "A&gente" work from every page: from the lines, the header comes back with
// the field, and the customer's code typed next goes there, not into the current line.
TEST_F(DocumentiTastieraTest, TheHeadersCommandKeysWorkFromEveryPage)
{
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    const QVariant colli = Line(*form, "Colli");
    for (QWidget *pagina : {form->TabDistinta, form->TabCoda, form->TabTrasporto}) {
        form->PageControl1->setCurrentWidget(pagina);
        if (pagina == form->TabDistinta) grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_G,
                        Qt::AltModifier);
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabIntestazione);
        EXPECT_TRUE(form->ComboAgente->isAncestorOf(QApplication::focusWidget()));
        form->PageControl1->setCurrentWidget(pagina);
        if (pagina == form->TabDistinta) grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_N,
                        Qt::AltModifier);
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabIntestazione);
        ASSERT_EQ(QApplication::focusWidget(), form->ComboSoggetto->CodeEdit());
    }
    QLineEdit *edit = form->ComboSoggetto->CodeEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Header(*form, "Codice").toInt(), 2);
    EXPECT_EQ(Line(*form, "Colli"), colli);
    form->close();
}

// An article kept by lots: its code typed opens the line's details, and what the details give
// back (3 packages of 6) is what the line keeps, whether the window is left by "&Ritorna", by
// Esc, its cancel key, or by its close box (Alt+F4 is the same request). Enter after a detail goes
// on to the next one's lot.
TEST_F(DocumentiTastieraTest, TheLineKeepsThePackagesItsDetailsGiveBack)
{
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, DETTAGLI) "
                        "VALUES (2, '1002', 'Tasselli', 1, 6, 'S')"));
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = LinesOfRossi(*form);
    for (const char *via : {"Ritorna", "Esc", "close box"}) {
        SCOPED_TRACE(via);
        ShowActive(form); // back from the window of the case before
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        ui::ModalDriver driver;
        driver.Expect<TFRiferimenti>([&](TFRiferimenti &f) {
            // Two lots typed: lot, Tab, packages, Tab, quantity, Enter on to the next row.
            f.DBGrid1->setFocus();
            const auto tasti = [&f](const QString &testo, Qt::Key dopo) {
                const auto bersaglio = [&f] {
                    QWidget *w = QApplication::focusWidget();
                    return w != nullptr && f.isAncestorOf(w) ? w : static_cast<QWidget *>(f.DBGrid1);
                };
                for (const QChar c : testo)
                    QTest::keyClick(bersaglio(), c.toLatin1());
                QTest::keyClick(bersaglio(), dopo);
                QCoreApplication::sendPostedEvents();
            };
            QTest::keyClick(f.DBGrid1, Qt::Key_Insert);
            for (const auto &[lotto, colli] : {std::pair{"L1", "2"}, std::pair{"L2", "1"}}) {
                tasti(QLatin1String(lotto), Qt::Key_Tab);
                tasti(QLatin1String(colli), Qt::Key_Tab);
                tasti(QStringLiteral("6"), Qt::Key_Return);
            }
            EXPECT_EQ(f.DBGrid1->currentIndex().column(), 0);
            script.Answer(ui::mrYes); // the quantity differs from the one typed
            if (QLatin1String(via) == QLatin1String("Esc"))
                QTest::keyClick(&f, Qt::Key_Escape);
            else if (QLatin1String(via) == QLatin1String("close box"))
                test::PressCloseBox(f);
            else
                QTest::mouseClick(f.Button1, Qt::LeftButton);
        });
        // The code typed fills the line, then its details open.
        TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1002"));
        QApplication::processEvents();
        ASSERT_EQ(Line(*form, "CodiceArticolo").toInt(), 2);
        const int rigo = Line(*form, "Rigo").toInt();
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFRiferimenti")});
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(script.Pending(), 0);
        form->Righe()->Locate(QStringLiteral("Rigo"), rigo);
        EXPECT_EQ(Line(*form, "Colli").toInt(), 3);
        EXPECT_DOUBLE_EQ(Line(*form, "Confezione").toDouble(), 6);
        int dettagli = 0;
        db::Table &det = *form->Tabelle()->Det;
        for (det.First(); !det.Eof(); det.Next())
            if (det.FieldByName(QStringLiteral("Rigo")).AsInteger() == rigo &&
                det.FieldByName(QStringLiteral("Visualizza")).AsBoolean())
                ++dettagli;
        EXPECT_EQ(dettagli, 2);
    }
    form->close();
}

// "Adegua Quantità Confezione" over a line kept by lots and a line after it that is not: the
// details window opens for the lots' line, not for the line the run ended on, and leaving it
// leaves the other line's packages and price as they were.
TEST_F(DocumentiTastieraTest, APackageRunOpensTheDetailsOfTheLineKeptByLots)
{
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, DETTAGLI) "
                        "VALUES (2, '1002', 'Tasselli', 1, 6, 'S')"));
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = LinesOfRossi(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    int tasselli = 0;
    {
        ui::ModalDriver driver;
        driver.Expect<TFRiferimenti>([](TFRiferimenti &f) { QTest::keyClick(&f, Qt::Key_Escape); });
        TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1002"));
        QApplication::processEvents();
        ASSERT_EQ(driver.Pending(), 0);
        tasselli = Line(*form, "Rigo").toInt();
    }
    ShowActive(form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1001"));
    ASSERT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
    form->Righe()->CheckBrowseMode();
    const int penna = Line(*form, "Rigo").toInt();
    const QVariant colli = Line(*form, "Colli"), prezzo = Line(*form, "UnitarioIE");
    // The articles' packages change since the lines were typed.
    Exec(QStringLiteral("UPDATE ARTICOLI SET CONFEZIONE = 12 WHERE COD_ART = 2"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET CONFEZIONE = 10 WHERE COD_ART = 1"));
    for (const char *via : {"Esc", "close box"}) {
        SCOPED_TRACE(via);
        ShowActive(form);
        int aperta = 0;
        ui::ModalDriver driver;
        driver.Expect<TFRiferimenti>([&](TFRiferimenti &f) {
            aperta = Line(*form, "Rigo").toInt();
            if (QLatin1String(via) == QLatin1String("Esc"))
                QTest::keyClick(&f, Qt::Key_Escape);
            else
                test::PressCloseBox(f);
        });
        QAction *azione = form->Azione(QStringLiteral("Adegua Quantità Confezione"));
        ASSERT_NE(azione, nullptr);
        azione->trigger();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFRiferimenti")});
        EXPECT_EQ(aperta, tasselli);
        ASSERT_TRUE(form->Righe()->Locate(QStringLiteral("Rigo"), penna));
        EXPECT_EQ(Line(*form, "CodiceArticolo").toInt(), 1);
        EXPECT_DOUBLE_EQ(Line(*form, "Confezione").toDouble(), 10);
        EXPECT_EQ(Line(*form, "Colli"), colli);
        EXPECT_EQ(Line(*form, "UnitarioIE"), prezzo);
        // The next run finds the packages as they are: it changes nothing and opens nothing.
        Exec(QStringLiteral("UPDATE ARTICOLI SET CONFEZIONE = CONFEZIONE + 1 WHERE COD_ART = 2"));
    }
    form->close();
}

// A kit's head line takes 3 packages: its components follow (2 pens and 1 case each), their
// amounts with them, and the document's total is the sum of its lines.
TEST_F(DocumentiTastieraTest, AKitsNewQuantityCarriesItsComponentsAmountsIntoTheTotal)
{
    for (const char *sql : {
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, DISTINTA, ELABORA, "
             "MOVIMENTADETTAGLI) VALUES (10, 'KIT', 'Kit scuola', 1, 1, 'Si', 'S', 'S')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) "
             "VALUES (11, 'P1', 'Penna rossa', 1, 1)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) "
             "VALUES (12, 'P2', 'Astuccio', 1, 1)",
             "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
             "VALUES (11, 1, 0, 0, 10, 12.2, 'EUR')",
             "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
             "VALUES (12, 1, 0, 0, 50, 61, 'EUR')",
             "INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT, PEZZI) VALUES (10, 11, 0, 2)",
             "INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT, PEZZI) VALUES (10, 12, 0, 1)",
         })
        Exec(QLatin1String(sql));
    Profile(QStringLiteral("CalcoloAutomatico"), true);
    TFDocumenti *form = Open();
    ASSERT_TRUE(form->CheckCalcolo->isChecked());
    ui::DialogScript script;
    ui::DBGrid *grid = LinesOfRossi(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("KIT"));
    EXPECT_DOUBLE_EQ(Header(*form, "Totale").toDouble(), 85.40);

    // Back on the head line, its packages typed.
    form->Righe()->CheckBrowseMode();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(Line(*form, "Base").toInt(), -1);
    TypeCell(*form, QStringLiteral("Colli"), QStringLiteral("3"));
    QApplication::processEvents();
    form->Righe()->CheckBrowseMode();
    const auto componenti = [form] {
        QStringList righe;
        db::Table &mov = *form->Righe();
        for (mov.First(); !mov.Eof(); mov.Next())
            if (Line(*form, "Base").toInt() > 0)
                righe << QStringLiteral("%1 %2x%3 %4")
                             .arg(Line(*form, "Descrizione").toString())
                             .arg(Line(*form, "Colli").toInt())
                             .arg(Line(*form, "Confezione").toDouble())
                             .arg(Line(*form, "TotaleFIE").toDouble());
        return righe;
    };
    EXPECT_EQ(componenti(),
              (QStringList{QStringLiteral("Penna rossa 1x6 60"), QStringLiteral("Astuccio 1x3 150")}));
    EXPECT_DOUBLE_EQ(Header(*form, "Imponibile").toDouble(), 210);
    EXPECT_DOUBLE_EQ(Header(*form, "Totale").toDouble(), 256.20);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// "Verifica Riferimenti" gives each line its article again: an article without a supplier code
// stays the line's article, with no code, so that the goods it bills still move in stock.
TEST_F(DocumentiTastieraTest, VerificaRiferimentiKeepsTheArticleOfALineWithoutASupplierCode)
{
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) "
                        "VALUES (2, '1002', 'Quaderno', 1, 1)"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) "
                        "VALUES (25, 2, 1, 'Q-2', '<Standard>')"));
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = NewPenLine(*form);
    QTest::keyClick(grid, Qt::Key_Insert);
    TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1002"));
    form->Righe()->CheckBrowseMode();
    // The keys as they stood are not what the check reads.
    form->Tabelle()->Mov->GetDatabase()->ExecSQL(QStringLiteral("UPDATE \"%1\" SET CodiceProdotto = 99")
                                                     .arg(form->Tabelle()->NomeCopia(documents::Copia::Mov)));
    form->Azione(QStringLiteral("Verifica Riferimenti"))->trigger();
    QStringList chiavi;
    db::Table &mov = *form->Righe();
    for (mov.First(); !mov.Eof(); mov.Next())
        chiavi << QStringLiteral("%1 %2/%3")
                      .arg(Line(*form, "Descrizione").toString())
                      .arg(Line(*form, "CodiceArticolo").toInt())
                      .arg(Line(*form, "CodiceProdotto").toInt());
    EXPECT_EQ(chiavi, (QStringList{QStringLiteral("Penna blu 1/0"), QStringLiteral("Quaderno 2/25")}));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    form->close();
}

// A line whose packages and quantity change in one edit (a stock survey's line, a recall) opens
// its details once, not once per field.
TEST_F(DocumentiTastieraTest, OneEditOfALineKeptByDetailsOpensItsDetailsOnce)
{
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, DETTAGLI) "
                        "VALUES (2, '1002', 'Tasselli', 1, 6, 'S')"));
    TFDocumenti *form = Open();
    ui::DialogScript script;
    ui::DBGrid *grid = LinesOfRossi(*form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    {
        ui::ModalDriver driver;
        driver.Expect<TFRiferimenti>([](TFRiferimenti &f) { f.reject(); });
        TypeCell(*form, QStringLiteral("Interno"), QStringLiteral("1002"));
        QApplication::processEvents();
        ASSERT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFRiferimenti")});
    }
    db::Table *mov = form->Righe();
    ASSERT_EQ(Line(*form, "CodiceArticolo").toInt(), 2);
    ui::ModalDriver driver;
    driver.Expect<TFRiferimenti>([](TFRiferimenti &f) { f.reject(); });
    if (mov->State() == db::DataSetState::Browse) mov->Edit();
    mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(2);
    mov->FieldByName(QStringLiteral("Confezione")).SetAsFloat(6);
    script.Answer(ui::mrYes); // 12 pieces on the line, none in its details
    mov->Post();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFRiferimenti")});
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('|')).toStdString();
    form->close();
}
