/*
 * Compares the monthly sales of chosen articles over two years and prints them. The dialog lets
 * the operator select articles, ConfrontoMensile reads their figures from the main database and
 * writes STATMESE.DBF in the local database's folder, and the report reads that file back when it
 * is constructed. The file is the link between job and report: it must be complete before report
 * 139 starts, and both sides have to agree on its path and field names.
 */
#include "warehouse/Confronta.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Stampa.h"
#include "warehouse/LavoriForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace warehouse {

namespace {

// Each entry gives name, type, width and decimals. The text widths 20, 40 and 8 match the cuts
// made in ConfrontoMensile, so a change belongs in both places. Months are named MESE_1 to MESE_12
// without a leading zero, as the job that fills them and the report's fields expect.
QList<io::DbfCampo> CampiStatMese()
{
    QList<io::DbfCampo> campi{{QStringLiteral("COD_ART"), 'N', 10, 0},
                              {QStringLiteral("ID_ART"), 'C', 20, 0},
                              {QStringLiteral("DESCRIZ"), 'C', 40, 0},
                              {QStringLiteral("ANNO"), 'N', 6, 0}};
    for (int mese = 1; mese <= 12; ++mese)
        campi << io::DbfCampo{QStringLiteral("MESE_%1").arg(mese), 'N', 16, 4};
    campi << io::DbfCampo{QStringLiteral("ID_REP"), 'C', 8, 0}
          << io::DbfCampo{QStringLiteral("ID_SUB"), 'C', 8, 0}
          << io::DbfCampo{QStringLiteral("GIACENZA"), 'N', 16, 4};
    return campi;
}

} // namespace

QString PercorsoStatMese()
{
    const QString locale =
        Dati && Dati->Database3 ? Dati->Database3->GetAlias().ResolvedDatabase() : QString();
    return QFileInfo(locale).absoluteDir().filePath(QStringLiteral("STATMESE.DBF"));
}

int ConfrontoMensile(db::Database &main, const QList<ArticoloConfronto> &articoli, int anno,
                     const QString &percorso, const Avanzamento &avanzamento)
{
    // Months are compared as year * 100 + month. For 2024 the range runs from 202301 to 202412:
    // the reference year and the whole year before it.
    const int inferiore = (anno - 1) * 100 + 1;
    const int superiore = anno * 100 + 12;
    // Prepared once and bound again for each article. The sums are multiplied by -1 because sales
    // come in negative, and the order, newest year first, is what lets the loop below stop early.
    QSqlQuery mesi =
        main.Prepare(QStringLiteral("select anno,rif,(sum(quantita)*-1) as qnt,(sum(valore)*-1) as imp "
                                    "from mesemov(?) where anno>0 group by anno,rif "
                                    "order by anno desc,rif"));
    QSqlQuery giacenza = main.Prepare(QStringLiteral("EXECUTE PROCEDURE GIACENZA(?)"));
    QList<QVariantHash> righe;
    int posizione = 0;
    for (const ArticoloConfronto &articolo : articoli) {
        const QVariant descrizione = main.SelectValue(
            QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE COD_ART = ?"), {articolo.codArt});
        const bool presente =
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE COD_ART = ?"),
                             {articolo.codArt})
                .toInt() > 0;
        // An article no longer in ARTICOLI gets no row but still advances the progress count.
        if (presente) {
            giacenza.bindValue(0, articolo.codArt);
            if (!giacenza.exec()) throw db::ServerError(giacenza.lastError());
            // Stock is read once per article and repeated in each of its year rows; no result
            // counts as 0.
            const double t = db::Avanti(giacenza) ? RoundHalfEven(giacenza.value(0).toDouble(), 4) : 0;
            giacenza.finish();
            mesi.bindValue(0, articolo.codArt);
            if (!mesi.exec()) throw db::ServerError(mesi.lastError());
            // Holds positions in righe, not references, because appending may move the rows. The
            // map starts empty for each article, which adds at most two rows.
            QMap<int, qsizetype> perAnno; // year -> row
            while (db::Avanti(mesi)) {
                const int a = mesi.value(0).toInt();
                const int m = a * 100 + mesi.value(1).toInt();
                // Years come in descending order and the lower bound is a January, so the first
                // key below it ends the useful ones. With 2024 as the reference, 202503 is
                // skipped, 202401 is kept and 202212 stops the loop.
                if (m < inferiore) break;
                if (m > superiore) continue;
                // A year's row is created at its first month in range, so an article without
                // movements there adds nothing to the file.
                if (!perAnno.contains(a)) {
                    perAnno.insert(a, righe.size());
                    righe << QVariantHash{{QStringLiteral("COD_ART"), articolo.codArt},
                                          {QStringLiteral("ID_ART"), articolo.idArt.left(20)},
                                          {QStringLiteral("DESCRIZ"), descrizione.toString().left(40)},
                                          {QStringLiteral("ID_REP"), articolo.idRep.left(8)},
                                          {QStringLiteral("ID_SUB"), articolo.idSub.left(8)},
                                          {QStringLiteral("ANNO"), a},
                                          {QStringLiteral("GIACENZA"), t}};
                }
                righe[perAnno.value(a)].insert(QStringLiteral("MESE_%1").arg(mesi.value(1).toInt()),
                                               RoundHalfEven(mesi.value(2).toDouble(), 4));
            }
            mesi.finish();
        }
        // The position counts from 1 and includes articles without rows; the dialog subtracts 1 to
        // find the article in its list.
        if (avanzamento) avanzamento(++posizione, articolo.codArt);
    }
    // The table is written anew: the last comparison only.
    std::unique_ptr<io::DbfWriter> file = io::DbfWriter::Create(percorso, CampiStatMese());
    // Writing starts after the last query, so a database error thrown above leaves the earlier
    // file as it was.
    for (const QVariantHash &riga : righe)
        file->Append(riga);
    file->Commit();
    return int(righe.size());
}

// Rebuilds the report's rows from the file, with field names in capitals and a computed TOTALE
// that the file does not hold. A missing file gives an empty list, not an error.
QList<QVariantMap> RigheStatMese(const QString &percorso)
{
    QList<QVariantMap> righe;
    if (!QFileInfo::exists(percorso)) return righe;
    io::DbfReader file(percorso);
    const QStringList nomi = file.FieldNames();
    while (file.Next()) {
        QVariantMap riga;
        double totale = 0;
        for (const QString &nome : nomi) {
            const QVariant valore = file.Value(nome);
            riga.insert(nome.toUpper(), valore);
            // The prefix alone decides what is added: 10 in MESE_1 and 5.5 in MESE_2 give a total
            // of 15.5.
            if (nome.toUpper().startsWith(QLatin1String("MESE_"))) totale += valore.toDouble();
        }
        riga.insert(QStringLiteral("TOTALE"), totale);
        righe << riga;
    }
    const auto testo = [](const QVariantMap &r, const char *campo) {
        return r.value(QString::fromLatin1(campo)).toString().trimmed();
    };
    // Orders by ID_REP, ID_SUB and DESCRIZ, ignoring padding blanks, then by year downwards, so
    // 2024 prints above 2023. Rows equal in all four keep the file's order.
    std::stable_sort(righe.begin(), righe.end(), [&](const QVariantMap &a, const QVariantMap &b) {
        for (const char *campo : {"ID_REP", "ID_SUB", "DESCRIZ"}) {
            const int c = QString::compare(testo(a, campo), testo(b, campo));
            if (c != 0) return c < 0;
        }
        return a.value(QStringLiteral("ANNO")).toInt() > b.value(QStringLiteral("ANNO")).toInt();
    });
    return righe;
}

} // namespace warehouse

namespace {

constexpr double kRiga = 4.5;
const char *const kMesi[] = {"GEN", "FEB", "MAR", "APR", "MAG", "GIU",
                             "LUG", "AGO", "SET", "OTT", "NOV", "DIC"};

// The conversion only tests whether the setting is a number; an empty or non-numeric one gives
// black.
QColor ColoreLogo()
{
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool number = false;
    setting.toLongLong(&number);
    return number ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

} // namespace

// Loads the rows and lays out the whole page at construction. m_righe owns the rows while the
// detail band gets a plain pointer to them, so the source has to live as long as the report uses
// it.
TRepSMese::TRepSMese(QObject *owner)
    : printing::ReportForm(owner), m_righe(std::make_unique<rep::TableSource>())
{
    m_righe->SetRows(warehouse::RigheStatMese(warehouse::PercorsoStatMese()));
    rep::Report &report = QuickRep1;
    report.SetTitle(QStringLiteral("Confronto Vendite Mensili"));
    report.Description() =
        QStringList{QStringLiteral("Statistiche Venduto"), QStringLiteral("Mensile"), QStringLiteral(" ")};
    report.SetPrintIfEmpty(false);
    report.Page().SetA4(rep::Orientation::Landscape);
    report.Page().SetMargins(10, 10, 10, 10);
    const double width = report.Page().BodyWidth();

    rep::Band &header = report.AddBand(rep::BandKind::PageHeader, 25);
    TestaPagina = &header.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, width, kRiga);
    TestaPagina->GetFont().size = 8;
    auto &logo = header.Add<rep::Label>(QStringLiteral("Logo"), 0, 6, width, 8,
                                        app::Setting(QStringLiteral("USER_LOGO")));
    logo.GetFont().size = 14;
    logo.GetFont().bold = true;
    logo.GetFont().color = ColoreLogo();
    auto &titolo = header.Add<rep::Label>(QStringLiteral("Titolo"), 0, 16, width, 7,
                                          QStringLiteral("Confronto Vendite Mensili"));
    titolo.GetFont().size = 12;
    titolo.GetFont().bold = true;
    titolo.SetAlignment(rep::Align::Center);

    // Code and description head each article's group; the lines are its years.
    constexpr double kAnno = 0, kMese = 20, kLarghezzaMese = 18, kTotale = kMese + 12 * kLarghezzaMese;
    // With these constants the months fill 20 to 236, which is 20 + 12 * 18, and the total follows
    // from there.
    rep::Band &colonne = report.AddBand(rep::BandKind::ColumnHeader, 7);
    colonne.SetFrame(rep::Frame::Bottom());
    const auto intestazione = [&colonne](const QString &nome, double left, double w, const QString &testo,
                                         bool destra) {
        auto &l = colonne.Add<rep::Label>(nome, left, 1.5, w, kRiga, testo);
        l.GetFont().bold = true;
        if (destra) l.SetAlignment(rep::Align::Right);
    };
    intestazione(QStringLiteral("LabelCodice"), 0, 40, QStringLiteral("Codice"), false);
    intestazione(QStringLiteral("LabelDescrizione"), 42, 120, QStringLiteral("Descrizione Prodotto"), false);
    rep::Band &detail = report.SetDetail(m_righe.get(), 5);
    detail.Add<rep::DataField>(QStringLiteral("Anno"), kAnno, 0.5, 18, kRiga, QStringLiteral("ANNO"));
    // January's field runs from 21 to 38 and December's from 219 to 236, ending where their
    // captions in the group header end.
    for (int m = 0; m < 12; ++m) {
        // A millimetre from the month before, right edges under the captions'.
        const double left = kMese + m * kLarghezzaMese + 1;
        auto &f = detail.Add<rep::DataField>(QStringLiteral("Mese%1").arg(m + 1), left, 0.5,
                                             kLarghezzaMese - 1, kRiga, QStringLiteral("MESE_%1").arg(m + 1));
        f.SetMask(QStringLiteral("######"));
        f.SetAlignment(rep::Align::Right);
    }
    auto &totale = detail.Add<rep::DataField>(QStringLiteral("Totale"), kTotale + 1, 0.5, 23, kRiga,
                                              QStringLiteral("TOTALE"));
    totale.SetMask(QStringLiteral("#########"));
    totale.SetAlignment(rep::Align::Right);

    // The group follows ID_ART, so consecutive year lines of an article share one header. Its
    // height is 2 * 4.5 + 3 = 12: code and description at 1, the captions below them at 5.5.
    rep::Group &gruppo = report.AddGroup(QStringLiteral("ID_ART"), 2 * kRiga + 3);
    rep::Band &testa = gruppo.Header();
    testa.Add<rep::DataField>(QStringLiteral("IdArt"), 0, 1, 40, kRiga, QStringLiteral("ID_ART"))
        .GetFont()
        .bold = true;
    testa.Add<rep::DataField>(QStringLiteral("Descriz"), 42, 1, 120, kRiga, QStringLiteral("DESCRIZ"))
        .GetFont()
        .bold = true;
    testa.Add<rep::Label>(QStringLiteral("LabelGiacenza"), 170, 1, 24, kRiga, QStringLiteral("Giacenza"));
    // One figure is enough for the group, because ConfrontoMensile stores the same stock in each
    // year row of an article.
    auto &giacenza =
        testa.Add<rep::DataField>(QStringLiteral("Giacenza"), 196, 1, 30, kRiga, QStringLiteral("GIACENZA"));
    giacenza.SetMask(QStringLiteral("#########"));
    // The months' captions over the year lines of each group.
    testa.Add<rep::Label>(QStringLiteral("LabelAnno"), kAnno, 1 + kRiga, 18, kRiga, QStringLiteral("Anno"));
    for (int m = 0; m < 12; ++m) {
        auto &l = testa.Add<rep::Label>(QStringLiteral("LabelMese%1").arg(m + 1), kMese + m * kLarghezzaMese,
                                        1 + kRiga, kLarghezzaMese, kRiga, QString::fromLatin1(kMesi[m]));
        l.SetAlignment(rep::Align::Right);
    }
    testa
        .Add<rep::Label>(QStringLiteral("LabelTotali"), kTotale, 1 + kRiga, 24, kRiga,
                         QStringLiteral("TOTALI"))
        .SetAlignment(rep::Align::Right);

    rep::Band &footer = report.AddBand(rep::BandKind::PageFooter, 8);
    PiediPagina = &footer.Add<rep::Label>(QStringLiteral("PiediPagina"), 40, 2, width - 80, kRiga);
    PiediPagina->GetFont().size = 8;
    footer.Add<rep::SystemData>(QStringLiteral("Data"), 0, 2, 38, kRiga, rep::SystemKind::Date)
        .GetFont()
        .size = 8;
    auto &pagina = footer.Add<rep::SystemData>(QStringLiteral("Pagina"), width - 38, 2, 38, kRiga,
                                               rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    pagina.SetAlignment(rep::Align::Right);
    pagina.GetFont().size = 8;
}

TRepSMese::~TRepSMese() = default;

void TRepSMese::CopiaTesti(const QString &testoTestata, const QString &testoCoda)
{
    TestaPagina->SetText(testoTestata);
    PiediPagina->SetText(testoCoda);
}

namespace warehouse {

void RegisterConfrontoReports()
{
    if (app::IsRegistered(139)) return;
    // Each run builds a new form and so reads the file again; a form built before the job would
    // show the earlier figures.
    app::RegisterReport(139, [](const app::ReportContext &context) {
        auto *form = new TRepSMese(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace warehouse

TFConfronta::TFConfronta(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FConfronta"));
    setWindowTitle(QStringLiteral("Confronto vendite periodo"));
    // Starts as a list of all articles with a positive code; Prepara passes the query to
    // SelezionaArticoli before opening it.
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select a.cod_art"), QStringLiteral("from articoli a"),
                               QStringLiteral("where cod_art>0"), QStringLiteral("order by cod_art")});
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 9999);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto *anno = new QHBoxLayout;
    anno->addWidget(new QLabel(QStringLiteral("Anno di riferimento"), this));
    anno->addWidget(SpinEdit1);
    anno->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(anno);
    layout->addWidget(Label3);
    layout->addWidget(Label4);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    ui::WideEnoughForCaption(this);
}

TFConfronta::~TFConfronta() = default;

void TFConfronta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again whenever the window is shown anew; the flag keeps the selection to
    // the first.
    if (m_mostrata) return;
    m_mostrata = true;
    // The selection opens once the window stands laid out on the screen: the show event comes
    // before the window system shows it.
    QMetaObject::invokeMethod(this, &TFConfronta::Prepara, Qt::QueuedConnection);
}

// Takes the selection, then copies the articles into m_articoli, so that the query can be closed
// before the job runs.
void TFConfronta::Prepara()
{
    SpinEdit1->setValue(QDate::currentDate().year());
    // A cancelled selection runs no job.
    if (!warehouse::SelezionaArticoli(this, Query1)) {
        // Button1Click tests this same state, so the job cannot start without a selection.
        Button1->setEnabled(false);
        return;
    }
    ui::Guarded([this] {
        Query1->Open();
        for (Query1->First(); !Query1->Eof(); Query1->Next()) {
            // FindField gives null for a column the query lacks, and the text is then empty.
            // COD_ART goes through FieldByName instead, because the job identifies each article by
            // it.
            const auto testo = [this](const char *campo) {
                db::Field *f = Query1->FindField(QString::fromLatin1(campo));
                return f ? f->AsString().trimmed() : QString();
            };
            m_articoli << warehouse::ArticoloConfronto{
                Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), testo("ID_ART"), testo("ID_REP"),
                testo("ID_SUB")};
        }
        Query1->Close();
    });
    Label4->setText(QStringLiteral("0/") + QString::number(m_articoli.size()));
}

// Runs the job once per dialog: the button is disabled first and not enabled again, even after an
// error. The report is printed only if the guarded part succeeded, since it reads the file written
// there.
void TFConfronta::Button1Click()
{
    if (!Button1->isEnabled()) return;
    Button1->setEnabled(false);
    const bool fatto = ui::Guarded([&] {
        ui::BusyCursor attesa;
        warehouse::ConfrontoMensile(*Dati->Database2, m_articoli, SpinEdit1->value(),
                                    warehouse::PercorsoStatMese(), [this](int posizione, int) {
                                        Label3->setText(m_articoli.at(posizione - 1).idArt);
                                        Label4->setText(QString::number(posizione) + QLatin1Char('/') +
                                                        QString::number(m_articoli.size()));
                                        // Repaints the counters but holds back clicks and keys, so
                                        // the operator cannot press Esci in the middle of the job.
                                        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                    });
    });
    if (!fatto) return;
    printing::StampaReport(this, 139);
}
