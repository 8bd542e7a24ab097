/*
 * Shows an article's sale price lists in a dialog and lets the user accept one row. The
 * constructor builds the query and the grid without reading anything; Apri then binds the article,
 * opens the query and decides on the filter and the columns. While rows are read, CalcolaRiga
 * fills the calculated prices and dates. IvaCompresa and DivisaDocumento feed both the titles and
 * the calculations, so they have to be set before Apri. After acceptance Scelto is true and Scelta
 * reads the query's current row.
 */
#include "documents/Listino.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Letture.h"
#include "documents/Testata.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A missing, closed or empty table, or an unknown column, counts as no, so the option stays off
// unless it is stored as true.
bool PreferitiSi(const char *column)
{
    db::Table *preferiti = Dati->Preferiti;
    if (!preferiti || !preferiti->Active() || preferiti->IsEmpty()) return false;
    const db::Field *field = preferiti->FindField(QLatin1String(column));
    return field && field->AsBoolean();
}

} // namespace

TFListino::TFListino(QWidget *owner, const QString &formatoPrezzo, const QString &formatoDivisa2)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Listino Vendita"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    Query1 =
        new db::Query(Dati->Database2,
                      QStringLiteral("select l.listino,l.prezzoie,l.prezzoic,l.sconto1,l.sconto2,l.id_for,"
                                     "l.cod_per,l.divisa,a.blindato,l.note from listcli l,articoli a "
                                     "where a.cod_art=:Codice and a.cod_art=l.cod_art "
                                     "order by listino,id_for,cod_per"),
                      this);
    // These four fields are not in the select: CalcolaRiga gives them their values for each row.
    Query1->AddCalcField(QStringLiteral("PREZZO"), db::FieldType::Float).SetDisplayFormat(formatoPrezzo);
    Query1->AddCalcField(QStringLiteral("DIVISA2"), db::FieldType::Float).SetDisplayFormat(formatoDivisa2);
    Query1->AddCalcField(QStringLiteral("DAL"), db::FieldType::Date);
    Query1->AddCalcField(QStringLiteral("AL"), db::FieldType::Date);
    Query1->OnCalcFields = [this](db::Dataset &) { CalcolaRiga(); };
    // Only the rows of the article itself, not those of its linked codes.
    Query1->Filter = [](db::Dataset &ds) {
        return ds.FieldByName(QStringLiteral("ID_FOR")).AsString().isEmpty();
    };

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    Button1 = new QPushButton(QStringLiteral("Accetta"), this);
    Button2 = new QPushButton(QStringLiteral("Esci"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFListino::Accetta);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing a row in the grid does the same as the Accetta button.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFListino::Accetta);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    resize(700, 300);
}

// Can be called again for another article: the query is closed, bound and opened anew, and the
// columns are rebuilt.
void TFListino::Apri(int codiceArticolo)
{
    Query1->Close();
    // The filter of the previous article must be off while BLINDATO is read. Otherwise an article
    // whose rows all carry a linked code would look empty and be taken as not blocked.
    Query1->SetFiltered(false);
    Query1->ParamByName(QStringLiteral("Codice")).SetAsInteger(codiceArticolo);
    Query1->Open();
    // BLINDATO comes from articoli and not from the list rows, so the first row is enough. With no
    // rows it counts as not set, and no field is read.
    const bool blindato = !Query1->IsEmpty() &&
                          Query1->FieldByName(QStringLiteral("BLINDATO")).AsString() == QLatin1String("S");
    Query1->SetFiltered(blindato);
    QList<ui::GridColumn> colonne{{QStringLiteral("LISTINO"), QStringLiteral("Listino")},
                                  {QStringLiteral("PREZZO"), IvaCompresa ? QStringLiteral("Prezzo Iva C.")
                                                                         : QStringLiteral("Prezzo Iva E.")}};
    // Only the column depends on the preference; the DIVISA2 value is calculated either way.
    if (PreferitiSi("PrezzoDivisa2"))
        colonne.append({QStringLiteral("DIVISA2"),
                        QStringLiteral("Prezzo ") + app::Setting(QStringLiteral("DIVISA2")).trimmed()});
    colonne.append({{QStringLiteral("SCONTO1"), QStringLiteral("Sc.1%")},
                    {QStringLiteral("SCONTO2"), QStringLiteral("Sc.2%")},
                    {QStringLiteral("ID_FOR"), QStringLiteral("Codice Collegato")},
                    {QStringLiteral("NOTE"), QStringLiteral("Note")},
                    {QStringLiteral("DAL"), QStringLiteral("Dal")},
                    {QStringLiteral("AL"), QStringLiteral("Al")}});
    DBGrid1->SetColumns(colonne);
}

// Runs as the query's OnCalcFields handler, on the row the query stands on at that moment.
void TFListino::CalcolaRiga()
{
    db::Query &q = *Query1;
    const int periodo = q.FieldByName(QStringLiteral("COD_PER")).AsInteger();
    if (periodo > 0) {
        // The calendar is read at the first row with a period and kept for the life of the dialog.
        // The flag, rather than an empty map, marks it as read, so an empty calendar is not
        // queried again for every row.
        if (!m_periodiLetti) {
            for (const QVariantHash &p : documents::LeggiRighe(
                     *Dati->Database2, QStringLiteral("select cod_per, inizio, fine from calendari"), {}))
                m_periodi.insert(
                    p.value(QStringLiteral("COD_PER")).toString(),
                    QVariantList{p.value(QStringLiteral("INIZIO")), p.value(QStringLiteral("FINE"))});
            m_periodiLetti = true;
        }
        // The keys are the codes as text, so period 7 is looked up as "7". A code missing from the
        // calendar gives an empty list, and Dal and Al are left unset.
        const QVariantList date = m_periodi.value(QString::number(periodo)).toList();
        if (!date.isEmpty()) {
            q.FieldByName(QStringLiteral("DAL")).SetValue(date.value(0).toDate());
            q.FieldByName(QStringLiteral("AL")).SetValue(date.value(1).toDate());
        }
    }
    QString divisa = q.FieldByName(QStringLiteral("DIVISA")).AsString().trimmed();
    // A row written without a currency is in the company's.
    if (divisa.isEmpty()) divisa = app::Setting(QStringLiteral("DIVISA")).trimmed();
    // Still in the row's own currency. Both conversions below start from this figure, so the
    // second-currency price does not pass through the document's currency.
    const double prezzo =
        q.FieldByName(IvaCompresa ? QStringLiteral("PREZZOIC") : QStringLiteral("PREZZOIE")).AsFloat();
    // Without a document currency the price is shown in the row's own.
    const QString documento = DivisaDocumento.isEmpty() ? divisa : DivisaDocumento;
    q.FieldByName(QStringLiteral("PREZZO"))
        .SetAsFloat(documents::CambiaDivise(*Dati->Divise, divisa, documento, prezzo));
    q.FieldByName(QStringLiteral("DIVISA2"))
        .SetAsFloat(documents::CambiaDivise(*Dati->Divise, divisa,
                                            app::Setting(QStringLiteral("DIVISA2")).trimmed(), prezzo));
}

// Gives the stored prices, not the converted ones on screen, together with their currency, so the
// conversion is left to the caller. That currency may be blank, since the company default is
// applied only inside CalcolaRiga. Without a current row all five values are null.
TFListino::Riga TFListino::Scelta() const
{
    if (!Query1->Active() || Query1->IsEmpty()) return {};
    const auto v = [this](const char *nome) { return Query1->FieldByName(QLatin1String(nome)).Value(); };
    // Filled by position: the order must follow the members of Riga.
    return {v("PREZZOIE"), v("PREZZOIC"), v("DIVISA"), v("SCONTO1"), v("SCONTO2")};
}

void TFListino::Accetta()
{
    // With nothing to choose, for instance when the filter hides every row, the dialog stays open.
    if (!Query1->Active() || Query1->IsEmpty()) return;
    // Set before accept() closes the dialog, so it is already true for whatever reacts to the
    // closing.
    Scelto = true;
    accept();
}
