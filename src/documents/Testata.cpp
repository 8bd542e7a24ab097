/*
 * Fills and checks the header of a document as its fields change. The constructor hangs the rules
 * on the fields, so a new Codice, Agente or Vettore copies data from the company tables into the
 * header, while Data, Numero and Documento are checked against registered documents before they
 * are accepted. The rules read through m_main and write through Set and Copia, after Modifica has
 * opened the row for editing. Public members such as arkRif and nuovoDocumento steer the rules, so
 * they have to be set before the first field changes.
 */
#include "documents/Testata.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Letture.h"
#include "documents/Richiamo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace documents {

const QString kDocumentoInArchivio = QStringLiteral("Il documento risulta già inserito in archivio!");
const QString kDataNonCorretta = QStringLiteral("La data immessa non è corretta.");

namespace {

// Text of a column, blobs of text included.
QString Testo(const QVariantHash &row, const char *column)
{
    // A column missing from the row yields an invalid QVariant, which ends up as an empty string
    // just like a null one, so callers can't tell the two apart.
    const QVariant value = row.value(QLatin1String(column));
    // A byte array is decoded explicitly as UTF-8 instead of being left to the generic conversion
    // of QVariant.
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray()).trimmed();
    return value.toString().trimmed();
}

} // namespace

DataRegistrazione LeggiDataRegistrazione(const QString &testo)
{
    // The separators are removed from a copy, used just to see whether anything was typed:
    // "__/__/____" becomes empty and counts as a valid absence of date. The parse below works on
    // the original text, so a half-filled mask fails there, as does "31/02/2024".
    QString pulito = testo;
    pulito.remove(QLatin1Char('_')).remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    if (pulito.isEmpty()) return {true, std::nullopt};
    const QDate data = QDate::fromString(testo.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) return {false, std::nullopt};
    return {true, data};
}

double CambiaDivise(db::Dataset &divise, const QString &da, const QString &a, double importo)
{
    // The dataset has to be open before the lookups of the lambda below.
    TDati::OpenShared(&divise);
    const auto cambio = [&divise](const QString &codice) {
        const QVariant found = divise.Lookup(QStringLiteral("DIV"), codice, QStringLiteral("CAMBIO"));
        // A null or zero rate becomes 1, which also keeps the division below from dividing by
        // zero. With rate 1 for the source and 2 for the target, 100 becomes 100 * 1 / 2 = 50.
        return found.isNull() || found.toDouble() == 0 ? 1.0 : found.toDouble();
    };
    return importo * cambio(da) / cambio(a);
}

// The handlers capture this, so the object must stay alive, and at the same address, for as long
// as the table can fire them.
TestataDocumento::TestataDocumento(db::Table &testata, db::Database &main) : m_testata(testata), m_main(main)
{
    // Returns the existing field or adds it, so the handlers can be attached even to a table that
    // doesn't have the field yet.
    const auto campo = [&testata](const char *nome) -> db::Field & {
        db::Field *field = testata.FindField(QLatin1String(nome));
        return field ? *field : testata.AddField(QLatin1String(nome));
    };
    // The outcome is kept in soggetto because a field handler has no caller to return it to.
    campo("Codice").OnChange = [this](db::Field &) { soggetto = ValidaSoggetto(); };
    campo("Agente").OnChange = [this](db::Field &) { AgenteCambiato(); };
    campo("Vettore").OnChange = [this](db::Field &) { VettoreCambiato(); };
    // The three fields share one handler, which passes on the name of the field being changed and
    // its proposed value. The check must see the new value, while the header still holds the old
    // one.
    for (const char *estremo : {"Data", "Numero", "Documento"})
        campo(estremo).OnValidate = [this](db::Field &field, const QVariant &valore) {
            if (DocumentoEsiste(field.FieldName(), valore)) throw db::Error(kDocumentoInArchivio);
        };
}

QVariant TestataDocumento::V(const char *campo) const
{
    return m_testata.FieldByName(QLatin1String(campo)).Value();
}

void TestataDocumento::Set(const char *campo, const QVariant &valore)
{
    m_testata.FieldByName(QLatin1String(campo)).SetValue(valore);
}

// The header keeps a working copy of the subject's, destination's and carrier's texts, some in
// narrower fields than their sources (the customer's e-mail in Zona): what does not fit is cut,
// as the header's fields always did, and the source keeps the whole text.
void TestataDocumento::Copia(const char *campo, const QString &testo)
{
    db::Field &field = m_testata.FieldByName(QLatin1String(campo));
    // A size of 0 or less means no limit here, and the text is copied whole.
    field.SetValue(field.Size() > 0 ? testo.left(field.Size()) : testo);
}

void TestataDocumento::Modifica()
{
    // A row already in Insert or Edit is left alone, so a rule that runs in the middle of an
    // insertion doesn't disturb it. The rules call this before their first write.
    if (m_testata.State() == db::DataSetState::Browse) m_testata.Edit();
}

// Writes to the dataset it receives and not through m_testata, so it relies on the caller having
// that dataset in a state that accepts values. The defaults come from the public members, which
// must be filled beforehand.
void TestataDocumento::NuovaRiga(db::Dataset &t)
{
    const auto set = [&t](const char *campo, const QVariant &valore) {
        t.FieldByName(QLatin1String(campo)).SetValue(valore);
    };
    set("Documento", modelloPreferito);
    set("AliquotaPrestazione", aliquotaStandard);
    set("Divisa", app::Setting(QStringLiteral("DIVISA")));
    // The flags start as false and not as null, so a new row has a definite answer for them.
    for (const char *campo :
         {"Sospensione", "Bordero", "ContoDeposito", "Prestazione", "BloccaColli", "BloccaPeso",
          "PagamentoContrassegno", "PortoFranco", "DestinazioneDiversa", "Assicurato"})
        set(campo, false);
    // The date is read once, so the three date fields agree even if midnight passes meanwhile.
    const QDate oggi = QDate::currentDate();
    for (const char *campo : {"Data", "DataRiferimento", "Consegna"})
        set(campo, oggi);
    set("InizioTrasporto", ultimoInizioTrasporto.isValid() ? QVariant(ultimoInizioTrasporto) : QVariant());
    set("OraTrasporto", ultimaOraTrasporto);
    // Amounts and rates start at 0 rather than null, which gives the later calculations a number
    // to work on.
    for (const char *campo : {"ImponibilePrestazione",
                              "Prov1",
                              "Prov2",
                              "ProvExtra",
                              "Pagamento",
                              "Colli",
                              "Cauzione",
                              "Acconto",
                              "Crediti",
                              "SommaCrediti",
                              "UtilizzoCrediti",
                              "Lordo",
                              "Esenti",
                              "Sc1",
                              "Sc2",
                              "Spesa1",
                              "Spesa2",
                              "Spesa3",
                              "Bonifico",
                              "Arrotondamento",
                              "Imposta",
                              "Imponibile",
                              "Totale",
                              "ScMerce",
                              "ScCassa",
                              "BaseProvv",
                              "Provvigione",
                              "ImportoAssicurato",
                              "Contrassegno"})
        set(campo, 0);
    set("DestinazioneMerce", QStringLiteral("Lo stesso"));
}

// Looks the code up among customers or suppliers according to Vendita, then overwrites the
// subject's part of the header. Writing Agente and Vettore here sets off their own rules, which
// bring in the commission rates and the carrier's address. SoggettoScelto and DestinazioneScelta
// build on the values left by this method.
TestataDocumento::Soggetto TestataDocumento::ValidaSoggetto()
{
    Soggetto esito;
    const int codice = V("Codice").toInt();
    // The table is chosen by the program from the causale's registry.
    const QString tabella = Vendita() ? QStringLiteral("clienti") : QStringLiteral("fornitori");
    // A code of 0 or less skips the query and is treated like an unknown subject. The table name
    // goes into the text because SQL can't bind an identifier; the code itself is bound.
    const auto s =
        codice > 0
            ? LeggiRiga(m_main, QStringLiteral("select * from %1 where cod_cli=?").arg(tabella), {codice})
            : std::nullopt;
    Modifica();
    // Nothing of the previous subject may remain in these fields: texts become empty strings,
    // codes and numbers become null, and the price list falls back to the model's. The outcome is
    // returned with its flags still false.
    if (!s) {
        for (const char *campo :
             {"RagioneSociale", "Aggiuntiva", "Indirizzo", "Cap", "Citta", "Prov", "PartitaIva",
              "CodiceFiscale", "Telefono", "Cellulare", "Zona", "Indicazioni", "IdNome"})
            Set(campo, QString());
        for (const char *campo : {"Cod_Pag", "Agente", "CodMag", "Ordine", "Vettore", "Sc2", "SaldoLibri"})
            Set(campo, QVariant());
        Set("PortoFranco", false);
        Set("Crediti", 0);
        listinoCorrente = listinoModello;
        return esito;
    }
    esito.trovato = true;
    Copia("RagioneSociale", Testo(*s, "RAGIONESOCIALE"));
    QString aggiuntiva = Testo(*s, "AGGIUNTIVA");
    const QString classe = Testo(*s, "CLASSE");
    // The school and class replace the subject's own additional line just when the customer has a
    // class and GESTIONELIBRI is on.
    if (!classe.isEmpty() && app::SettingYes(QStringLiteral("GESTIONELIBRI"))) {
        const QString istituto =
            m_main
                .SelectValue(QStringLiteral("select istituto from istituti where cod_ist=?"),
                             {Testo(*s, "COD_IST")})
                .toString()
                .trimmed();
        aggiuntiva =
            AggiuntivaClasse(istituto, classe, m_testata.FieldByName(QStringLiteral("Aggiuntiva")).Size());
    }
    Copia("Aggiuntiva", aggiuntiva);
    Copia("Indirizzo", Testo(*s, "INDIRIZZO"));
    Copia("Cap", Testo(*s, "CAP"));
    Copia("Citta", Testo(*s, "CITTA"));
    Copia("Prov", Testo(*s, "PROV"));
    Copia("PartitaIva", Testo(*s, "PART_IVA"));
    Set("Cod_Pag", s->value(QStringLiteral("COD_PAG")));
    Set("Pagamento", s->value(QStringLiteral("COD_PAG")));
    // A null payment code turns into 0 for this lookup. Without a matching row, the notes are
    // emptied and the discount becomes null, so the terms of the previous subject don't linger.
    const auto pagamento =
        LeggiRiga(m_main, QStringLiteral("select indicazioni, sconto from pagamenti where cod_pag=?"),
                  {s->value(QStringLiteral("COD_PAG")).toInt()});
    Copia("Indicazioni", pagamento ? Testo(*pagamento, "INDICAZIONI") : QString());
    Set("Sc2", pagamento ? pagamento->value(QStringLiteral("SCONTO")) : QVariant());
    Set("Agente", s->value(QStringLiteral("COD_AGE")));
    Set("CodMag", s->value(QStringLiteral("COD_MAG")));
    Copia("IdNome", Testo(*s, "ID_CLI"));
    // An empty list reads as "0" through its integer column: the model's list holds then.
    bool numero = false;
    const int listino = Testo(*s, "LISTINO").toInt(&numero);
    // A list of 3 gives 3, while a null or non-numeric one gives listinoModello.
    listinoCorrente = numero && !s->value(QStringLiteral("LISTINO")).isNull() ? listino : listinoModello;
    Copia("Ordine", Testo(*s, "MANTIENIORDINE"));
    Set("Vettore", s->value(QStringLiteral("VETTORE")));
    Set("PortoFranco", Testo(*s, "PORTOFRANCO") == QLatin1String("S"));
    Copia("CodiceFiscale", Testo(*s, "COD_FISC"));
    // The means of transport is changed only for a subject with a carrier; otherwise the header
    // keeps its current value.
    if (s->value(QStringLiteral("VETTORE")).toInt() > 0) Set("TrasportoMezzo", QStringLiteral("Vettore"));
    // Credits restart from 0 with a new subject. LasciaSoggetto or LeggiCrediti fills them in
    // later, when compensaCrediti is on.
    Set("Crediti", 0);
    Copia("Telefono", Testo(*s, "TELEFONO"));
    Copia("Zona", Testo(*s, "ESTREMI"));
    Copia("Cellulare", Testo(*s, "CELLULARE"));
    // The flag is the negation of the column: anything other than "S", null included, makes it
    // true.
    senzaVendiUltimo = Testo(*s, "VENDIULTIMO") != QLatin1String("S");
    esito.informazioni = !Testo(*s, "INFORMAZIONI").isEmpty();
    esito.saldoVisibile = Vendita() && !classe.isEmpty();
    if (esito.saldoVisibile)
        Set("SaldoLibri", m_main.SelectValue(QStringLiteral("select debito from saldolibri(?)"), {codice}));
    esito.partitaIva = !Testo(*s, "PART_IVA").isEmpty();
    return esito;
}

QList<QVariantHash> TestataDocumento::Destinazioni()
{
    return LeggiRighe(
        m_main,
        QStringLiteral("select nominativo,indirizzo,cap,citta,prov,cod_cli,id_cli,cod_age from destinazioni "
                       "where cod_cli=?"),
        {V("Codice").toInt()});
}

// Runs after the subject is in Codice, since it reads the code back from the header. The due dates
// are refreshed first, then the destination is reset and refilled, and finally the name is read
// for the caption.
QString TestataDocumento::SoggettoScelto()
{
    merceDaControllare = true;
    // The callback is optional and is skipped when nobody has assigned it.
    if (AggiornaScadenze) AggiornaScadenze();
    if (Vendita() && app::SettingYes(QStringLiteral("DESTINAZIONE")) && nuovoDocumento) {
        // The destination fields are emptied before the search, so a subject without destinations
        // doesn't inherit the one of the subject chosen before.
        Modifica();
        Copia("PuntoVendita", QString());
        Set("DestinazioneDiversa", false);
        Copia("DestinazioneMerce", QStringLiteral("Lo stesso"));
        for (const char *campo :
             {"DestinazioneIndirizzo", "DestinazioneCap", "DestinazioneCitta", "DestinazioneProv"})
            Set(campo, QString());
        if (V("Codice").toInt() > 0) {
            const QList<QVariantHash> destinazioni = Destinazioni();
            if (!destinazioni.isEmpty()) {
                const QVariantHash &d = destinazioni.first();
                Copia("PuntoVendita", Testo(d, "ID_CLI"));
                Set("DestinazioneDiversa", true);
                Copia("DestinazioneMerce", Testo(d, "NOMINATIVO"));
                Copia("DestinazioneIndirizzo", Testo(d, "INDIRIZZO"));
                Copia("DestinazioneCap", Testo(d, "CAP"));
                Copia("DestinazioneCitta", Testo(d, "CITTA"));
                Copia("DestinazioneProv", Testo(d, "PROV"));
                // The agent of the destination takes precedence over the one ValidaSoggetto copied
                // from the subject. A code of 0 or null leaves the subject's agent in place.
                if (d.value(QStringLiteral("COD_AGE")).toInt() > 0) {
                    Set("Agente", d.value(QStringLiteral("COD_AGE")));
                    AgenteCambiato();
                }
            }
        }
    }
    const int codice = V("Codice").toInt();
    if (codice <= 0) return QString();
    const QString tabella = Vendita() ? QStringLiteral("clienti") : QStringLiteral("fornitori");
    return m_main
        .SelectValue(QStringLiteral("select nominativo from %1 where cod_cli=?").arg(tabella), {codice})
        .toString()
        .trimmed();
}

QString TestataDocumento::LasciaSoggetto(bool *creditiAttivi)
{
    const int codice = V("Codice").toInt();
    // Set to false before the early return, so the caller gets a definite value even without a
    // subject.
    if (creditiAttivi) *creditiAttivi = false;
    if (codice <= 0) return QString();
    if (compensaCrediti) {
        Modifica();
        // For the subject recorded in OldRif, the credits saved in OldCred are put back instead of
        // being read again from the company's accounts. Another subject goes through LeggiCrediti.
        if (codice == V("OldRif").toInt())
            Set("Crediti", V("OldCred"));
        else
            LeggiCrediti();
        if (creditiAttivi) *creditiAttivi = V("Crediti").toDouble() > 0;
    }
    if (DocumentoEsiste()) return kDocumentoInArchivio;
    return QString();
}

// Takes the lowest cod_mas whose source is arkRif, asks for the subject's credit in it and stores
// the amount converted from the company's currency to the document's. Without compensation or
// without a subject, Crediti stays as it is.
void TestataDocumento::LeggiCrediti()
{
    const int codice = V("Codice").toInt();
    if (!compensaCrediti || codice <= 0) return;
    Modifica();
    const int mastro =
        m_main
            .SelectValue(QStringLiteral("select first 1 cod_mas from mastri where fonte=? order by cod_mas"),
                         {arkRif})
            .toInt();
    const QString segno = Vendita() ? QStringLiteral("A") : QStringLiteral("D");
    const Money credito = Dati->Credito(mastro, codice, segno);
    Set("Crediti", Dati->Cambia(app::Setting(QStringLiteral("DIVISA")).trimmed(),
                                V("Divisa").toString().trimmed(), credito.ToDouble()));
}

// Builds the key from date, number, document type and subject. When called from a validation, the
// proposed value replaces the one in the header: with campo "Numero" and valore 15, the search
// uses 15 and takes the date and the type from the header.
bool TestataDocumento::DocumentoEsiste(const QString &campo, const QVariant &valore)
{
    // A closed table has no current row for V to read.
    if (!m_testata.Active()) return false;
    const auto valoreDi = [&](const char *nome) {
        return campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0 ? valore : V(nome);
    };
    const int codice = V("Codice").toInt();
    // A registered document being edited would find itself, so the search is limited to new ones.
    if (codice <= 0 || !nuovoDocumento) return false;
    const QDate data = valoreDi("Data").toDate();
    const int numero = valoreDi("Numero").toInt();
    const QString documento = valoreDi("Documento").toString().trimmed();
    // An incomplete key can't repeat anything, which lets the user fill the fields in one at a
    // time without being stopped.
    if (!data.isValid() || numero <= 0 || documento.isEmpty()) return false;
    // The date is bound as midnight of that day, because the column is compared for equality with
    // a date and time.
    const QVariant protocollo = m_main.SelectValue(
        QStringLiteral(
            "select protocollo from fatture where documento=? and datadoc=? and numdoc=? and codice=?"),
        {documento, QDateTime(data, QTime(0, 0)), numero, codice});
    return protocollo.toInt() != 0;
}

bool TestataDocumento::DestinazioneScelta(int codCli, const QString &idCli)
{
    const auto d = LeggiRiga(
        m_main, QStringLiteral("select * from destinazioni where cod_cli=? and id_cli=?"), {codCli, idCli});
    Modifica();
    Set("DestinazioneDiversa", d.has_value());
    if (!d) return false;
    // Codice comes before the destination: its change reloads the subject, agent included, and
    // ApplicaDestinazione can then put the destination's agent on top. In the reverse order the
    // subject's agent would win.
    Set("Codice", codCli);
    ApplicaDestinazione(*d);
    return true;
}

void TestataDocumento::ApplicaDestinazione(const QVariantHash &d)
{
    Modifica();
    Copia("PuntoVendita", Testo(d, "ID_CLI"));
    Set("DestinazioneDiversa", true);
    Copia("DestinazioneMerce", Testo(d, "NOMINATIVO"));
    Copia("DestinazioneIndirizzo", Testo(d, "INDIRIZZO"));
    Copia("DestinazioneCap", Testo(d, "CAP"));
    Copia("DestinazioneCitta", Testo(d, "CITTA"));
    Copia("DestinazioneProv", Testo(d, "PROV"));
    if (d.value(QStringLiteral("COD_AGE")).toInt() > 0) {
        Set("Agente", d.value(QStringLiteral("COD_AGE")));
        AgenteCambiato();
    }
}

// An unknown agent sets the three rates to 0. For a known one, a null rate isn't copied and the
// header keeps the value it had.
void TestataDocumento::AgenteCambiato()
{
    const auto a =
        LeggiRiga(m_main, QStringLiteral("select prov1, prov2, provextra from agenti where cod_cli=?"),
                  {V("Agente").toInt()});
    Modifica();
    if (!a) {
        for (const char *campo : {"Prov1", "Prov2", "ProvExtra"})
            Set(campo, 0);
        return;
    }
    for (const auto &[campo, colonna] :
         {std::pair{"Prov1", "PROV1"}, std::pair{"Prov2", "PROV2"}, std::pair{"ProvExtra", "PROVEXTRA"}}) {
        const QVariant valore = a->value(QLatin1String(colonna));
        if (!valore.isNull()) Set(campo, valore);
    }
}

// Differs from ValidaSoggetto in starting from the terms in the header, which the user may have
// changed, and not from the subject's own. No terms, or unknown ones, make the discount null.
void TestataDocumento::PagamentoCambiato()
{
    const int codice = V("Pagamento").toInt();
    const auto pagamento =
        codice > 0
            ? LeggiRiga(m_main, QStringLiteral("select sconto from pagamenti where cod_pag=?"), {codice})
            : std::nullopt;
    Modifica();
    Set("Sc2", pagamento ? pagamento->value(QStringLiteral("SCONTO")) : QVariant());
}

void TestataDocumento::ClasseScelta(const QString &istituto, const QString &classe)
{
    Modifica();
    Copia("Aggiuntiva",
          AggiuntivaClasse(istituto, classe, m_testata.FieldByName(QStringLiteral("Aggiuntiva")).Size()));
}

// Carriers are looked up among the suppliers. An unknown or cleared carrier empties both address
// fields.
void TestataDocumento::VettoreCambiato()
{
    const auto v = LeggiRiga(m_main, QStringLiteral("select indirizzo, citta from fornitori where cod_cli=?"),
                             {V("Vettore").toInt()});
    Modifica();
    Copia("IndirizzoVettore", v ? Testo(*v, "INDIRIZZO") : QString());
    Copia("CittaVettore", v ? Testo(*v, "CITTA") : QString());
}

void TestataDocumento::AssicuratoCliccato()
{
    // Outside an insertion the insured amount isn't touched, so a click can't alter a row already
    // posted.
    if (m_testata.State() != db::DataSetState::Insert) return;
    if (!V("Assicurato").toBool())
        Set("ImportoAssicurato", 0);
    else if (V("ImportoAssicurato").toDouble() == 0)
        Set("ImportoAssicurato", V("Imponibile"));
}

// Proposes the amount due for cash on delivery just when none is present, so an amount typed by
// hand, such as 80 against 100 due, survives the click.
void TestataDocumento::ContrassegnoCliccato()
{
    if (V("PagamentoContrassegno").toBool() && V("Contrassegno").toDouble() == 0) {
        Modifica();
        Set("Contrassegno", V("DaPagare"));
    }
}

void TestataDocumento::SerieScelta(const QString &serie)
{
    // The counter's last value plus one: after 41 the proposal is 42. Nothing is reserved here,
    // and the number then passes the duplicate check attached to Numero.
    const int numero = Dati->Progressivo(puntatore, QStringLiteral("Serie") + serie, QStringLiteral("R")) + 1;
    Modifica();
    Set("Serie", serie);
    Set("Numero", numero);
}

// With EUR as DIVISA and USD as DIVISA2, a document in EUR gets USD and a document in USD gets
// EUR.
QString TestataDocumento::SecondaDivisa() const
{
    const QString divisa = app::Setting(QStringLiteral("DIVISA")).trimmed();
    return V("Divisa").toString().trimmed() != divisa ? divisa
                                                      : app::Setting(QStringLiteral("DIVISA2")).trimmed();
}

QString TestataDocumento::DivisaScelta()
{
    const QString seconda = SecondaDivisa();
    // Converting an amount of 1 gives the bare rate from the document's currency to the second
    // one, kept in cambioDocumento. Dati and its Divise must exist by now.
    cambioDocumento = CambiaDivise(*Dati->Divise, V("Divisa").toString().trimmed(), seconda, 1);
    return QStringLiteral("Prezzo ") + seconda;
}

} // namespace documents
