/*
 * Turns the filters of the card search into one SELECT and reads its rows as maps. ComponiSchede
 * needs no database: for a filter that is set it adds a condition and, where that condition has
 * placeholders, the values for them. CercaSchede runs the result on Database2. The placeholders
 * are positional, so values must be appended in the order their conditions take in the final text,
 * where the period clause comes after the other filters.
 */
#include "service/RicercaSchede.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace service {

namespace {

// Either LIKE wildcard turns typed text into a pattern, so a model typed as "AB_1" also finds
// "ABX1".
bool Modello(const QString &testo)
{
    return testo.contains(QLatin1Char('%')) || testo.contains(QLatin1Char('_'));
}

} // namespace

ComandoSchede ComponiSchede(const FiltriSchede &f)
{
    ComandoSchede c;
    QString where = QStringLiteral("where s.cod_cli=c.cod_cli and s.cod_ass=a.codice");
    // Blank text sets no condition. " 12 " binds the number 12, while "12a" adds "1=0" and returns
    // before a value is appended, so values and placeholders stay in step.
    auto intero = [&](const QString &testo, const char *colonna) {
        if (testo.trimmed().isEmpty()) return;
        bool ok = false;
        const int n = testo.trimmed().toInt(&ok);
        // A value that is no number matches nothing rather than failing the statement.
        if (!ok) {
            where += QStringLiteral(" and 1=0");
            return;
        }
        where += QStringLiteral(" and s.%1=?").arg(QLatin1String(colonna));
        c.valori << n;
    };
    auto uguale = [&](const QString &testo, const char *colonna) {
        if (testo.isEmpty()) return;
        where += QStringLiteral(" and s.%1=?").arg(QLatin1String(colonna));
        c.valori << testo;
    };
    // Plain "AB" finds what begins with AB. A pattern is compared with the whole column, so "%AB"
    // finds what ends with AB and needs a further "%" to find it in the middle.
    auto prefisso = [&](const QString &testo, const char *colonna) {
        if (testo.isEmpty()) return;
        where += Modello(testo) ? QStringLiteral(" and s.%1 like ?").arg(QLatin1String(colonna))
                                : QStringLiteral(" and s.%1 starting with ?").arg(QLatin1String(colonna));
        c.valori << testo;
    };
    intero(f.numero, "numero");
    intero(f.anno, "anno");
    uguale(f.tecnico, "tecnico");
    uguale(f.rmaNr, "rma_nr");
    if (f.codiceCliente > 0) {
        where += QStringLiteral(" and s.cod_cli=?");
        c.valori << f.codiceCliente;
    }
    uguale(f.assistenza, "cod_ass");
    uguale(f.tipoInt, "tipo_int");
    uguale(f.statoLav, "stato_lav");
    prefisso(f.modello, "cod_art");
    prefisso(f.matricola, "matricola");
    if (!f.telefono.isEmpty()) {
        if (Modello(f.telefono)) {
            where += QStringLiteral(" and ((c.telefono like ?) or (c.cellulare like ?))");
            // The added "%" on both sides keep the meaning of "contained" for a typed pattern too.
            // The value is bound twice, once for each of the two columns.
            const QString modello = QStringLiteral("%") + f.telefono + QStringLiteral("%");
            c.valori << modello << modello;
        } else {
            where += QStringLiteral(" and ((c.telefono containing ?) or (c.cellulare containing ?))");
            c.valori << f.telefono << f.telefono;
        }
    }
    static const char *const date[] = {"entrata", "intervento", "uscita"};
    // The column name goes into the statement as text, so it is taken from this fixed list. An
    // index outside 0 to 2 is moved to the nearest end: 5 gives "uscita".
    const QString data = QLatin1String(date[qBound(0, f.dataRiferimento, 2)]);
    QString periodo = QStringLiteral("and s.numero>0");
    if (f.periodo) {
        // A period replaces the condition on the number instead of joining it, and both of its end
        // dates are included.
        periodo = QStringLiteral("AND s.%1>=? AND s.%1<=?").arg(data);
        c.valori << f.dal << f.al;
    }
    if (f.fuoriSede) periodo += QStringLiteral(" AND s.fuorisede='S'");
    // Both states ask for an exit date, so a card still in the workshop is in neither. A null and
    // an empty RIF_SCHEDA both count as not reported.
    if (f.referto == FiltriSchede::Referto::DaRefertare)
        periodo += QStringLiteral(" AND s.uscita is not null AND (s.rif_scheda='' or s.rif_scheda is null)");
    else if (f.referto == FiltriSchede::Referto::Refertate)
        periodo +=
            QStringLiteral(" AND s.uscita is not null AND s.rif_scheda<>'' AND s.rif_scheda is not null");
    c.sql =
        QStringLiteral(
            "select "
            "s.entrata,a.nome,s.numero,c.nominativo,c.citta,s.cod_art,s.stato_lav,s.intervento,s.tipo_int,"
            "s.serieprima,s.matricola,c.cod_cli,s.anno,a.logo,s.rif_scheda,s.uscita,s.tecnico,s.tipo_cli,"
            "s.garanzia,s.acquisto,s.dif_dich,s.dif_risc,s.unita_lav,s.num_doc,s.gar_cod,s.gar_tipo,s.rma_nr,"
            "s.flag_t,s.compenso,s.spese_val,s.spese_tipo,s.rivenditore,s.divisa,s.seriescarico\n"
            "from schede s,assistenze a,clienti c\n") +
        where + QStringLiteral("\n") + periodo + QStringLiteral("\nORDER BY ") + data +
        QStringLiteral(",numero");
    return c;
}

QList<QVariantMap> CercaSchede(TDati &dati, const FiltriSchede &filtri)
{
    const ComandoSchede c = ComponiSchede(filtri);
    QList<QVariantMap> righe;
    QSqlQuery q = dati.Database2->Run(c.sql, c.valori);
    while (db::Avanti(q)) {
        QVariantMap riga;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i) {
            QVariant v = q.value(i);
            if (v.typeId() == QMetaType::QDateTime) v = v.toDateTime().date();
            // The map keeps one value for each name, so a column added to the SELECT needs a name,
            // or an alias, that no other selected column has.
            riga.insert(record.fieldName(i).toUpper(), v);
        }
        righe << riga;
    }
    return righe;
}

} // namespace service
