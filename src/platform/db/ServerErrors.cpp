// The server's messages for failures a user can cause, in Italian: every error of a statement
// or connection passes through here on its way to an exception.

#include "platform/core/Motivo.h"
#include "platform/db/Database.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>

#include <vector>

namespace db {

namespace {

// What a recognised server text becomes. An empty message is the mark of "not recognised", and
// callers test only that; a fault of None beside a message is a valid result, meaning the text was
// translated but fits no category that code reacts to.
struct Translation {
    ServerFault fault = ServerFault::None;
    QString message;
    // Set for duplicates, missing values and refused values, where the text names the field. For a
    // Firebird key of several columns it holds the joined list, such as "NUM_MAG, SERIE", not a
    // single name.
    QString column = QString();
};

// Compiles a pattern for server texts. The callers keep the results in function statics, so each
// expression is compiled once and then shared by later calls.
QRegularExpression Pattern(const char *pattern)
{
    // A server text can span several lines: with the dot matching line breaks too, ".*" can join a
    // phrase on one line to a detail on a later one.
    return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption |
                                                          QRegularExpression::DotMatchesEverythingOption);
}

// ("NUM_MAG" = 1, "SERIE" = 'A') -> columns "NUM_MAG, SERIE" and values "1, A".
void KeyValues(const QString &list, QString &columns, QString &values)
{
    // The quoted alternative comes first, so a comma or parenthesis inside a text value does not
    // end it: 'A, B' is taken whole. An unquoted value runs up to the next comma or closing
    // parenthesis.
    static const QRegularExpression pair(QStringLiteral("\"([^\"]+)\"\\s*=\\s*('(?:[^']|'')*'|[^,)]+)"));
    QStringList names, shown;
    // A list without pairs, the empty one included, leaves both results empty; Translate relies on
    // that to fall back to a message without column names.
    for (auto it = pair.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        names << m.captured(1);
        QString value = m.captured(2).trimmed();
        // The outer quotes go first, then doubled quotes become single: 'L''AQUILA' is shown as
        // L'AQUILA.
        if (value.startsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        shown << value;
    }
    columns = names.join(QStringLiteral(", "));
    values = shown.join(QStringLiteral(", "));
}

// The schema's own guards (src/datamodel/sql/company/999d_ onwards) raise one of two exceptions
// naming the table and column and the value refused: the clerk reads the field's caption and the
// value, never the server's text.
struct Campo {
    const char *colonna; // TABLE.COLUMN
    const char *nome;    // the caption of its field, or what the row is ("il deposito")
};
// Names with a dot are looked up for a field or a row, bare table names for the place where a row
// is still used, so the latter are worded to follow "è in uso". The search compares the whole key:
// "MAGAZZINO" and "MAGAZZINO.MAGAZZINO" do not meet.
const Campo kCampiDelloSchema[] = {
    {"MAGAZZINO.ID_MAG", "Causale"},
    {"MAGAZZINO.MAGAZZINO", "Magazzino"},
    {"MAGAZZINO.CODICEARTICOLO", "Articolo"},
    {"FATTURE.ORATRASPORTO", "Ora"},
    {"FATTURE.ACCONTO", "Acconto"},
    {"ARTICOLI.COD_REP", "Reparto"},
    {"CODMAG.ID_MAG", "la causale di magazzino"},
    {"DEPOSITI.NUM_MAG", "il deposito"},
    {"ARTICOLI.COD_ART", "l'articolo"},
    {"MODELLI.CODICE", "il modello documento"},
    {"REPARTI.COD_REP", "il reparto"},
    {"MAGAZZINO", "nei movimenti di magazzino"},
    {"FATTURE", "nei documenti registrati"},
    {"ARTICOLI", "negli articoli"},
};

// Gives the clerk's wording for a TABLE.COLUMN or TABLE name taken from a schema exception. A name
// not in the table above still gives a usable message through its last part.
QString NomeDelloSchema(const QString &colonna)
{
    for (const Campo &c : kCampiDelloSchema)
        if (colonna.compare(QLatin1String(c.colonna), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.nome);
    // With no dot the section is the whole name: "FATTURE.SCONTO" gives "SCONTO", and an unlisted
    // table gives its own name.
    return colonna.section(QLatin1Char('.'), -1);
}

// A number the server wrote in full ("-5.000000000000000") as the clerk writes it ("-5", "0,5").
QString ValoreMostrato(const QString &valore)
{
    bool numero = false;
    const double d = valore.toDouble(&numero);
    // Only a long decimal expansion is rewritten. "2.50" is too short and stays as it is, and a
    // numeric code without a point, such as "000000000012", keeps its leading zeros.
    if (!numero || !valore.contains(QLatin1Char('.')) || valore.size() < 12) return valore;
    // Fifteen significant digits are what a double holds reliably, so "0.500000000000000" comes
    // out as "0,5" without binary rounding noise.
    return QLocale(QLocale::Italian).toString(d, 'g', 15);
}

// Recognises the two exceptions by their name and the fixed wording after "Regola", and takes the
// rule, the column and the value from it. Other texts give an empty Translation, which tells
// Translate to go on with its own patterns.
Translation TranslateSchemaRule(const QString &text)
{
    // Captures the rule word, the TABLE.COLUMN and the bracketed value. The lazy match ends the
    // value at the first closing bracket instead of running on to one later in the text.
    static const QRegularExpression valore =
        Pattern("V2K_VALORE_NON_AMMESSO.*Regola (\\w+) ([\\w.]+) valore \\[(.*?)\\]");
    // Captures the referenced column, the value of its row and the table that still uses it. The
    // value ends only where "] usato da" follows.
    static const QRegularExpression inUso =
        Pattern("V2K_RIFERIMENTO_IN_USO.*Regola IN_USO ([\\w.]+) valore \\[(.*?)\\] usato da (\\w+)");
    QRegularExpressionMatch m;
    if ((m = valore.match(text)).hasMatch()) {
        // The pattern ignores case but the comparisons below do not, so the rule word is brought
        // to upper case first.
        const QString tipo = m.captured(1).toUpper();
        const QString campo = NomeDelloSchema(m.captured(2));
        // The message shows the caption while the error carries the bare column: MAGAZZINO.ID_MAG
        // gives "Causale" to the clerk and "ID_MAG" to the code.
        const QString colonna = m.captured(2).section(QLatin1Char('.'), -1).toUpper();
        const QString mostrato = ValoreMostrato(m.captured(3).trimmed());
        if (tipo == QLatin1String("OBBLIGATORIO"))
            return {ServerFault::Required, QStringLiteral("Il campo '%1' deve avere un valore.").arg(campo),
                    colonna};
        if (tipo == QLatin1String("RIFERIMENTO"))
            return {ServerFault::OutOfRange,
                    QStringLiteral("Il campo '%1' indica un codice che non esiste: %2.").arg(campo, mostrato),
                    colonna};
        // Every other rule word ends here, so a new kind of rule in the schema still gets a
        // message with its field and value.
        return {ServerFault::OutOfRange,
                QStringLiteral("Il campo '%1' non ammette il valore %2.").arg(campo, mostrato), colonna};
    }
    // DEPOSITI.NUM_MAG with value 3 used by MAGAZZINO reads "Impossibile eliminare il deposito 3:
    // è in uso nei movimenti di magazzino." No column is set, since the refusal concerns the row
    // and not a field.
    if ((m = inUso.match(text)).hasMatch())
        return {ServerFault::Referenced, QStringLiteral("Impossibile eliminare %1 %2: è in uso %3.")
                                             .arg(NomeDelloSchema(m.captured(1)), m.captured(2).trimmed(),
                                                  NomeDelloSchema(m.captured(3)))};
    return {};
}

// SQLite's own texts (the local store, the exchange files) that the cases above leave: none of
// them reaches the user in English.
Translation TranslateSQLite(const QString &text)
{
    // The texts that say the same whatever the statement: each with its Italian message.
    struct Fixed {
        QRegularExpression pattern;
        ServerFault fault;
        QString message;
    };
    const QString notDone = QStringLiteral(": l'operazione non è stata eseguita.");
    static const std::vector<Fixed> fixed = {
        {Pattern("database table is locked"), ServerFault::None,
         QStringLiteral("Una tabella di lavoro è ancora in uso in questa postazione") + notDone},
        {Pattern("attempt to write a readonly database"), ServerFault::None,
         QStringLiteral("L'archivio è in sola lettura") + notDone},
        {Pattern("database or disk is full"), ServerFault::None,
         QStringLiteral("Il disco è pieno") + notDone},
        {Pattern("disk I/O error"), ServerFault::None,
         QStringLiteral("Errore di lettura o scrittura sul disco") + notDone},
        {Pattern("database disk image is malformed|file is not a database"), ServerFault::None,
         QStringLiteral("L'archivio è danneggiato") + notDone},
        {Pattern("unable to open database file"), ServerFault::None,
         QStringLiteral("Impossibile aprire l'archivio") + notDone},
        {Pattern("string or blob too big"), ServerFault::TooLong,
         QStringLiteral("Un testo è troppo lungo per il suo campo.")},
    };
    static const QRegularExpression noTable = Pattern("no such table: ([^\\s]+)");
    // SQLite words a missing column in two ways, and each fills its own capture; the message below
    // takes whichever is not empty.
    static const QRegularExpression noColumn =
        Pattern("no such column: ([^\\s]+)|has no column named ([^\\s]+)");
    static const QRegularExpression mismatch = Pattern("datatype mismatch");
    static const QRegularExpression check = Pattern("CHECK constraint failed");
    // Broad phrases, tried last. "constraint failed" also occurs in the texts of CHECK, UNIQUE,
    // NOT NULL and FOREIGN KEY failures, so those must be tested earlier or they would be reported
    // as internal errors.
    static const QRegularExpression internal =
        Pattern("SQL logic error|syntax error|out of memory|interrupted|query aborted|API misuse|"
                "column index out of range|constraint failed|authorization denied|access permission denied|"
                "locking protocol|auxiliary database format error|unknown error|not an error|"
                "another row available|no more rows available|abort due to ROLLBACK");

    // The first entry that matches wins.
    for (const Fixed &f : fixed)
        if (f.pattern.match(text).hasMatch()) return {f.fault, f.message};
    QRegularExpressionMatch m;
    if ((m = noTable.match(text)).hasMatch())
        return {ServerFault::None, QStringLiteral("La tabella %1 non esiste.").arg(m.captured(1))};
    if ((m = noColumn.match(text)).hasMatch())
        return {ServerFault::None, QStringLiteral("Il campo %1 non esiste.")
                                       .arg(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1))};
    if (mismatch.match(text).hasMatch())
        return {ServerFault::None, QStringLiteral("Un valore non è del tipo richiesto dal suo campo.")};
    if (check.match(text).hasMatch())
        return {ServerFault::None, QStringLiteral("Un valore non è ammesso dal suo campo.")};
    if (internal.match(text).hasMatch())
        return {ServerFault::None, QStringLiteral("Errore interno del database") + notDone};
    // Nothing matched: the empty message makes the callers keep the original text.
    return {};
}

// Tries the patterns from specific to general and returns at the first match, so the order of the
// tests is part of the result: several server texts satisfy more than one pattern. A new pattern
// belongs before any broader one that would also match its text.
Translation Translate(const QString &text)
{
    static const QRegularExpression firebirdDuplicate =
        Pattern("violation of (PRIMARY or UNIQUE KEY|UNIQUE) constraint");
    // Greedy up to the last closing parenthesis, so a parenthesis inside a key value does not cut
    // the list short.
    static const QRegularExpression problematicKey = Pattern("Problematic key value is \\((.*)\\)");
    static const QRegularExpression sqliteDuplicate = Pattern("UNIQUE constraint failed: ([^\\s]+)");
    // SQLite's "database is locked" counts as a conflict with another workstation; "database table
    // is locked" does not match here and gets its own message in TranslateSQLite.
    static const QRegularExpression conflict =
        Pattern("lock conflict|update conflicts with concurrent update|deadlock|database is locked|"
                "concurrent transaction number|cannot (update|delete) erased record");
    // The length is optional: "string right truncation, expected length 20, actual 25" captures
    // 20, while the bare phrase still matches with an empty capture.
    static const QRegularExpression tooLong = Pattern("string right truncation(.*expected length (\\d+))?");
    static const QRegularExpression outOfRange = Pattern("numeric value is out of range|numeric overflow");
    static const QRegularExpression firebirdRequired =
        Pattern("validation error for column \"?([^\"\\s,]+)\"?(\\.\"?([^\"\\s,]+)\"?)?, value \"\\*\\*\\* "
                "null \\*\\*\\*\"");
    static const QRegularExpression sqliteRequired = Pattern("NOT NULL constraint failed: ([^\\s]+)");
    static const QRegularExpression referenced =
        Pattern("violation of FOREIGN KEY constraint|FOREIGN KEY constraint failed");
    static const QRegularExpression connectionLost =
        Pattern("connection shutdown|connection lost|Error (reading|writing) data (from|to) the connection|"
                "Unable to complete network request|connection rejected|network error");

    // The word for the kind of object may be absent, so the name is the second capture.
    static const QRegularExpression inUse = Pattern("object (\\w+ )?\"?([^\"\\s]+)\"? is in use");
    // A statement compiled again after another workstation dropped the procedure it calls.
    static const QRegularExpression procedureGone = Pattern("procedure \"?([^\"\\s]+)\"? is not defined");
    // The same for a column: "Column unknown", then the column as the statement wrote it
    // ("NOTE", "M.NOTE").
    static const QRegularExpression columnGone =
        Pattern("Column unknown[\\s-]+\"?(?:[^\"\\s.]+\\.)?\"?([^\"\\s.]+)\"?");

    // Opening a database, or the server's backup of it: the file, the account, the server itself.
    static const QRegularExpression fileUnusable =
        Pattern("I/O error during \"\\w+\" operation for file \"([^\"]+)\"(.*)");
    static const QRegularExpression loginRefused = Pattern("Your user name and password are not defined");
    static const QRegularExpression serverUnreachable =
        Pattern("Unable to complete network request to host \"([^\"]+)\".*Failed to establish a connection");

    // Comes first because the exception's text carries the refused value, and a value could
    // contain words that a later pattern looks for.
    if (Translation regola = TranslateSchemaRule(text); !regola.message.isEmpty()) return regola;
    QRegularExpressionMatch m;
    // The rest of the text after the file name goes to io::CausaDiTesto, and the cause it finds
    // supplies the end of the sentence. Both arguments are given in one arg call, so a "%2" inside
    // the path is not taken for a placeholder.
    if ((m = fileUnusable.match(text)).hasMatch())
        return {ServerFault::None, QStringLiteral("Impossibile usare il file del database %1: %2.")
                                       .arg(m.captured(1), io::TestoCausa(io::CausaDiTesto(m.captured(2))))};
    if (loginRefused.match(text).hasMatch())
        return {ServerFault::None,
                QStringLiteral("Il server non ha riconosciuto l'utente e la password dell'alias: verificarli "
                               "nel file degli alias.")};
    // Must precede connectionLost, which also matches "Unable to complete network request" but
    // would lose the host name and say that an open connection broke.
    if ((m = serverUnreachable.match(text)).hasMatch())
        return {ServerFault::ConnectionLost,
                QStringLiteral("Impossibile collegarsi al server del database %1: verificare che il server "
                               "sia acceso e raggiungibile in rete.")
                    .arg(m.captured(1))};
    // Firebird reports it as a lock conflict too: it is not a record being edited.
    if ((m = inUse.match(text)).hasMatch())
        return {ServerFault::None, QStringLiteral("La struttura del database non è stata modificata: "
                                                  "%1 è in uso da un'altra postazione.")
                                       .arg(m.captured(2))};
    if ((m = procedureGone.match(text)).hasMatch())
        return {ServerFault::None, QStringLiteral("La procedura %1 non esiste più: è stata eliminata da "
                                                  "un'altra postazione.")
                                       .arg(m.captured(1))};
    if ((m = columnGone.match(text)).hasMatch())
        return {ServerFault::None, QStringLiteral("Il campo %1 non esiste più: è stato eliminato da "
                                                  "un'altra postazione.")
                                       .arg(m.captured(1))};
    // Without the "Problematic key value" detail the capture is empty, and so are the columns,
    // which selects the general message. With ("NUM_MAG" = 1, "SERIE" = 'A') the message ends in
    // "NUM_MAG, SERIE (1, A)".
    if ((m = firebirdDuplicate.match(text)).hasMatch()) {
        QString columns, values;
        KeyValues(problematicKey.match(text).captured(1), columns, values);
        if (columns.isEmpty())
            return {ServerFault::Duplicate, QStringLiteral("Esiste già un record con gli stessi valori.")};
        return {ServerFault::Duplicate,
                QStringLiteral("Esiste già un record con lo stesso valore di %1 (%2).").arg(columns, values),
                columns};
    }
    if ((m = sqliteDuplicate.match(text)).hasMatch()) {
        // The capture stops at the first blank, so a key of several columns yields its first one
        // with a trailing comma: "ARTICOLI.COD_ART," becomes "COD_ART".
        const QString column = m.captured(1).section(QLatin1Char('.'), -1).remove(QLatin1Char(','));
        return {ServerFault::Duplicate,
                QStringLiteral("Esiste già un record con lo stesso valore di %1.").arg(column), column};
    }
    if (conflict.match(text).hasMatch())
        return {ServerFault::Conflict,
                QStringLiteral("Il record è in corso di modifica da un'altra postazione: "
                               "riprovare più tardi.")};
    if ((m = firebirdRequired.match(text)).hasMatch()) {
        // For "ARTICOLI"."COD_ART" the first capture is the table and the third the column; when
        // the server names only the column, it is in the first.
        const QString column = m.captured(3).isEmpty() ? m.captured(1) : m.captured(3);
        return {ServerFault::Required, QStringLiteral("Il campo '%1' deve avere un valore.").arg(column),
                column};
    }
    if ((m = sqliteRequired.match(text)).hasMatch()) {
        const QString column = m.captured(1).section(QLatin1Char('.'), -1);
        return {ServerFault::Required, QStringLiteral("Il campo '%1' deve avere un valore.").arg(column),
                column};
    }
    if ((m = tooLong.match(text)).hasMatch()) {
        if (m.captured(2).isEmpty())
            return {ServerFault::TooLong, QStringLiteral("Un testo è troppo lungo per il suo campo.")};
        return {ServerFault::TooLong,
                QStringLiteral("Un testo è troppo lungo per il suo campo: al massimo %1 caratteri.")
                    .arg(m.captured(2))};
    }
    if (outOfRange.match(text).hasMatch())
        return {ServerFault::OutOfRange,
                QStringLiteral("Un valore numerico è fuori dall'intervallo consentito dal "
                               "suo campo.")};
    if (referenced.match(text).hasMatch())
        return {ServerFault::Referenced,
                QStringLiteral("Il record è collegato ad altri dati: l'operazione non è "
                               "consentita.")};
    if (connectionLost.match(text).hasMatch())
        return {ServerFault::ConnectionLost, QStringLiteral("La connessione al database si è interrotta: "
                                                            "l'operazione non è stata eseguita.")};
    // SQLite's remaining texts come after the shared cases, since its duplicate, required, foreign
    // key and busy errors have already been handled above.
    return TranslateSQLite(text);
}

// Prefers the database's own words; the driver's text serves for errors raised before the database
// answered. Empty when both are blank.
QString ServerText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    return text;
}

} // namespace

// Builds the exception but leaves throwing it to the caller. An error without text gets a fixed
// sentence, an unrecognised one keeps the server's words, and a translated one also carries the
// fault and column.
Error ServerError(const QSqlError &error)
{
    const QString text = ServerText(error);
    if (text.isEmpty()) return Error(QStringLiteral("Errore sconosciuto del database"));
    const Translation translation = Translate(text);
    if (translation.message.isEmpty()) return Error(text);
    // The translation drops details of the original, so the log is where they remain. An
    // unrecognised text is not logged here because the Error itself contains it.
    qWarning("Errore del server: %s", qPrintable(text));
    return Error(translation.message, translation.fault, translation.column);
}

// For server texts that arrive as plain strings, without a QSqlError. Same translation and logging
// as ServerError, but the fault and column are dropped and an unrecognised or empty text comes
// back unchanged.
QString ServerTextInItalian(const QString &text)
{
    const Translation translation = Translate(text);
    if (translation.message.isEmpty()) return text;
    qWarning("Errore del server: %s", qPrintable(text));
    return translation.message;
}

// Goes through ServerError, so the fixed sentence for an error without text and the logging of a
// translated original apply here too.
QString SqlErrorText(const QSqlError &error)
{
    return ServerError(error).Message();
}

} // namespace db
