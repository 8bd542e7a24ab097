#include "warehouse/RepListini.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

constexpr double kLine = 4.5;

bool Preferito(const QString &name)
{
    return Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
           Dati->Preferiti->FieldByName(name).AsBoolean();
}

TSListini &Selezione()
{
    if (SListini == nullptr || SListini->Query1 == nullptr)
        throw db::Error(QStringLiteral("Aprire \"Selezione Articoli\" per stampare il listino."));
    return *SListini;
}

// The article query of the dialog: its four lines and their values, on the company database.
db::Query *QueryArticoli(TSListini &selezione)
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(selezione.Query1->SQL());
    for (db::Param &param : query->Params())
        for (db::Param &source : selezione.Query1->Params())
            if (source.Name().compare(param.Name(), Qt::CaseInsensitive) == 0) param.SetValue(source.Value());
    return query;
}

bool OrdinePerReparto(const TSListini &s)
{
    return s.RadioButton9->isChecked() || s.RadioButton20->isChecked() || s.RadioButton19->isChecked();
}

} // namespace

QString CodiceStampato(db::Database &main, int codArt, const QString &idArt, const QString &tipo)
{
    if (tipo.isEmpty()) return idArt;
    QSqlQuery q = main.Run(QStringLiteral("execute procedure CODICEBARRE(?, ?)"), {codArt, tipo});
    const QString codice = q.next() ? q.value(0).toString().trimmed() : QString();
    return codice.isEmpty() ? idArt : codice;
}

QString TipoCodiceScelto()
{
    if (SListini == nullptr) return {};
    if (SListini->RadioButton12->isChecked()) return QStringLiteral("<Standard>");
    if (SListini->RadioButton13->isChecked()) return QStringLiteral("EAN");
    if (SListini->RadioButton14->isChecked()) return QStringLiteral("Gruppo");
    if (SListini->RadioButton15->isChecked()) return QStringLiteral("PLU");
    return {};
}

double PrezzoListino(db::Database &main, int codArt, int listino, const QDate &data)
{
    QSqlQuery q = main.Run(
        QStringLiteral("select first 1 pre1, pre2 from trovalistino(?, ?, ?) where pre1 is not null"),
        {codArt, listino, data});
    if (!q.next()) return 0;
    const double prezzo = q.value(Preferito(QStringLiteral("VendConIva")) ? 0 : 1).toDouble();
    return std::round(prezzo * 10000.0) / 10000.0;
}

double PrezzoSecondaDivisa(double prezzo)
{
    return Dati->Cambia(app::Setting(QStringLiteral("DIVISA")), app::Setting(QStringLiteral("DIVISA2")),
                        prezzo);
}

} // namespace warehouse

using namespace warehouse;

TRepLis::TRepLis(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Listino Prezzi"), *QueryArticoli(Selezione()), true)
{
    const TSListini &s = Selezione();
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Articoli"), QStringLiteral("Magazzino")};

    const bool giacenza = s.CheckBox8->isChecked();
    const bool inventario = s.CheckBox6->isChecked();
    const bool inArrivo = s.CheckBox13->isChecked();
    const bool parziale = s.RadioButton5->isChecked();
    const bool prezzi = parziale || s.RadioButton17->isChecked();
    const bool dual = s.CheckBox9->isChecked();
    const bool soloGiacenza = s.CheckBox1->isChecked();
    const bool noNulli = s.CheckBox11->isChecked();
    const bool righeAlterne = s.CheckBox12->isChecked();
    const int listino = s.MaskEdit1->text().trimmed().toInt();
    const QString tipoCodice = TipoCodiceScelto();

    for (const char *name : {"GIACENZA", "CARTONI", "CASSETTA", "PREZZO", "PREZZO2", "INARRIVO"})
        Query1->AddCalcField(QString::fromLatin1(name), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 50);
    Query1->AddCalcField(QStringLiteral("ANAGRAFICO"), db::FieldType::String, 20);
    db::Database *main = Query1->GetDatabase();
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        const double stock = Dati->Giacenza(codArt);
        const double confezione = ds.FieldByName(QStringLiteral("CONFEZIONE")).AsFloat();
        const double cartoni = confezione > 0 ? std::trunc(stock / confezione) : stock;
        const double subImballo = ds.FieldByName(QStringLiteral("SUBIMBALLO")).AsFloat();
        ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(stock);
        ds.FieldByName(QStringLiteral("CARTONI")).SetAsFloat(cartoni);
        if (subImballo > 0)
            ds.FieldByName(QStringLiteral("CASSETTA"))
                .SetAsFloat((stock - confezione * cartoni) / subImballo);
        ds.FieldByName(QStringLiteral("DESCRIZIONE"))
            .SetAsString(QString(ds.FieldByName(QStringLiteral("DESCRIZ")).AsString() + QLatin1Char(' ') +
                                 ds.FieldByName(QStringLiteral("DESCRIZ2")).AsString())
                             .left(50));
        ds.FieldByName(QStringLiteral("ANAGRAFICO"))
            .SetAsString(CodiceStampato(*main, codArt, ds.FieldByName(QStringLiteral("ID_ART")).AsString(),
                                        tipoCodice));
        const double prezzo = PrezzoListino(*main, codArt, listino, QDate::currentDate());
        ds.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(prezzo);
        ds.FieldByName(QStringLiteral("PREZZO2")).SetAsFloat(PrezzoSecondaDivisa(prezzo));
        ds.FieldByName(QStringLiteral("INARRIVO")).SetAsFloat(inArrivo ? Dati->Ordinato(codArt) : 0.0);
    };
    Query1->Open();

    Titolo->SetText(giacenza ? QStringLiteral("Anagrafica Articoli") : QStringLiteral("Listino Prezzi"));
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    QList<Column> columns;
    if (prezzi) columns << Column{QStringLiteral("Listino ") + divisa, QStringLiteral("PREZZO"), 22, true};
    columns << Column{QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZIONE"), 50}
            << Column{QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 24}
            << Column{QStringLiteral("Iva"), QStringLiteral("ALI_IVA"), 8, true};
    if (giacenza) {
        columns << Column{QStringLiteral("Giacenza "), QStringLiteral("GIACENZA"), 16, true};
        if (!inventario) {
            columns << Column{inArrivo ? QStringLiteral("In Arrivo") : QStringLiteral("confez. "),
                              inArrivo ? QStringLiteral("INARRIVO") : QStringLiteral("CARTONI"), 14, true};
            if (!parziale)
                columns << Column{QStringLiteral("+ s/imb."), QStringLiteral("CASSETTA"), 12, true};
        }
    }
    columns << Column{QStringLiteral("Marca"), QStringLiteral("MARCA"), 18}
            << Column{QStringLiteral("B"), QStringLiteral("BLINDATO"), 4};
    if (prezzi && dual)
        columns << Column{QStringLiteral("Listino ") + app::Setting(QStringLiteral("DIVISA2")),
                          QStringLiteral("PREZZO2"), 22, true};
    columns << Column{QStringLiteral("Imballo"), QStringLiteral("ID_IMB"), 12}
            << Column{QString(), QStringLiteral("CONFEZIONE"), 10, true};
    if (inventario) columns << Column{QStringLiteral("   Qnt. Inventario"), QString(), 20};
    SetColumns(columns);
    for (const auto &element : QuickRep1.Detail()->Elements()) {
        auto *field = dynamic_cast<rep::DataField *>(element.get());
        if (field == nullptr) continue;
        const QString name = field->Field();
        if (name.startsWith(QLatin1String("PREZZO"))) field->SetMask(QStringLiteral("###,###,##0.00"));
        if (name == QLatin1String("GIACENZA") || name == QLatin1String("INARRIVO") ||
            name == QLatin1String("CONFEZIONE"))
            field->SetMask(QStringLiteral("####0.##"));
        if (name == QLatin1String("CARTONI") || name == QLatin1String("CASSETTA"))
            field->SetMask(QStringLiteral("####0"));
    }

    if (OrdinePerReparto(s)) {
        rep::Group &reparto = QuickRep1.AddGroup(QStringLiteral("DES_REP"), 7);
        reparto.SetNewPageBefore(!s.CheckBox16->isChecked());
        auto &nome = reparto.Header().Add<rep::DataField>(QStringLiteral("DesRep"), 0, 1, 120, kLine,
                                                          QStringLiteral("DES_REP"));
        nome.GetFont().bold = true;
    }

    // Rows without the price or stock asked for are left out; the others can alternate their
    // shade so that a long line is easy to follow.
    auto stampate = std::make_shared<int>(0);
    rep::Band &detail = *QuickRep1.Detail();
    detail.BeforePrint = [=, &detail](rep::PrintContext &context) {
        const double prezzo = context.rows->Value(QStringLiteral("PREZZO")).toDouble();
        const double stock = context.rows->Value(QStringLiteral("GIACENZA")).toDouble();
        if ((noNulli && prezzi && prezzo == 0) || (soloGiacenza && stock == 0)) {
            context.printBand = false;
            return;
        }
        if (context.detailCount == 0) *stampate = 0;
        if (righeAlterne) {
            const QColor colore = (*stampate % 2 == 0) ? QColor(Qt::lightGray) : QColor(Qt::white);
            for (const auto &element : detail.Elements())
                element->SetBackground(colore);
        }
        ++*stampate;
    };
}

TRepLis::~TRepLis() = default;

namespace warehouse {

void RegisterListiniReports()
{
    if (app::IsRegistered(79)) return;
    app::RegisterReport(79, [](const app::ReportContext &context) {
        auto *form = new TRepLis(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace warehouse
