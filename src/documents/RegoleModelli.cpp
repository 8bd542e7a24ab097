/*
 * Checks a document model's record and gives a new one its starting values. Both functions work on
 * the current record through fields looked up by name, and neither posts it. The check reads every
 * value as yes/no, integer or trimmed text, and the zeros written for a new model are what it
 * later takes as not filled in.
 */
#include "documents/RegoleModelli.h"

#include "platform/db/Dataset.h"

namespace documents {

namespace {

bool Yes(const db::Dataset &ds, const char *column)
{
    return ds.FieldByName(QLatin1String(column)).IsYes();
}

bool Zero(const db::Dataset &ds, const char *column)
{
    return ds.FieldByName(QLatin1String(column)).AsInteger() == 0;
}

// Blanks alone count as empty, so a pointer or series typed as spaces is refused.
bool Empty(const db::Dataset &ds, const char *column)
{
    return ds.FieldByName(QLatin1String(column)).AsString().trimmed().isEmpty();
}

} // namespace

QString ControllaModello(const db::Dataset &m)
{
    if (Yes(m, "NUMERAZIONE") && (Empty(m, "PUNTATORE") || Empty(m, "SERIE")))
        return QStringLiteral("Indicare puntatore e serie per questo modello.");
    if (Yes(m, "REGISTRACONTABILI") && (Zero(m, "IMPONIBILE") || Zero(m, "IMPOSTA")))
        return QStringLiteral("Completare sottoconti standard per questo modello.");
    // Column names are built from the number: n = 2 reads ABILITASPESE2, then IVASPESE2,
    // IMPONIBILESPESE2 and IMPOSTASPESE2, and a zero in one of these gives the warning for "spesa
    // 2". A disabled charge may stay incomplete.
    for (int n = 1; n <= 3; ++n) {
        const QByteArray i = QByteArray::number(n);
        if (Yes(m, QByteArray("ABILITASPESE" + i).constData()) &&
            (Zero(m, QByteArray("IVASPESE" + i).constData()) ||
             Zero(m, QByteArray("IMPONIBILESPESE" + i).constData()) ||
             Zero(m, QByteArray("IMPOSTASPESE" + i).constData())))
            return QStringLiteral("Completare i parametri per la voce spesa %1 di questo modello.").arg(n);
    }
    if (Yes(m, "ABILITABONIFICO1") && Zero(m, "IMPONIBILEBONIFICO1"))
        return QStringLiteral("Completare i parametri per la voce bonifico di questo modello.");
    return QString();
}

void ValoriNuovoModello(db::Dataset &m)
{
    const auto set = [&m](const char *column, const QVariant &value) {
        m.FieldByName(QLatin1String(column)).SetValue(value);
    };
    set("MODULO", QStringLiteral("Standard"));
    set("CAUSALETRASPORTO", QStringLiteral("Vendita"));
    set("ASPETTOESTERIORE", QStringLiteral("Cartoni e/o termoretraibili"));
    set("TRASPORTOMEZZO", QStringLiteral("Mittente"));
    set("COLONNACODICE", QStringLiteral("Codice Interno"));
    set("STAMPACODICE", QStringLiteral("Codice Interno"));
    set("ORIENTAMENTO", QStringLiteral("Verticale"));
    set("TESTAMODELLO", QStringLiteral("S"));
    set("MARGINEALTO", 15);
    set("MARGINEBASSO", 15);
    set("COPIE", 1);
    // These accounts and codes start at 0, so switching on their option without choosing them
    // makes ControllaModello refuse the model.
    for (const char *zero : {"IMPONIBILE", "IMPOSTA", "IVASPESE1", "IVASPESE2", "IVASPESE3",
                             "IMPONIBILESPESE1", "IMPONIBILESPESE2", "IMPONIBILESPESE3", "IMPOSTASPESE1",
                             "IMPOSTASPESE2", "IMPOSTASPESE3", "IMPONIBILEBONIFICO1"})
        set(zero, 0);
    set("SPESE1", QStringLiteral("Spese 1"));
    set("SPESE2", QStringLiteral("Spese 2"));
    set("SPESE3", QStringLiteral("Spese 3"));
    set("BONIFICO1", QStringLiteral("Bonifico"));
    for (const char *no : {"RISERVATO", "FINITO", "SPESE", "IMBALLO"})
        set(no, QStringLiteral("N"));
}

} // namespace documents
