/*
 * Writes dBase tables through shapelib, either a new one or rows of an existing one. Create builds
 * the table in a work file beside the target, and Commit closes it and puts it in the target's
 * place; without a Commit the destructor removes it. Open works on the file itself, so Append and
 * Update change it with no way back. Both fill the same lists of fields and offsets, from which
 * Record lays encoded values into a whole record for Write.
 */
#include "platform/io/DbfWriter.h"

#include "platform/core/Money.h"
#include "platform/db/Error.h"
#include "platform/io/Sostituisci.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <shapefil.h>

#include <cmath>
#include <cstdio>

namespace io {

namespace {

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The 0x7E bound limits names to ASCII, since isLetterOrNumber also accepts accented letters.
bool NomeValido(const QString &nome)
{
    if (nome.isEmpty() || nome.size() > XBASE_FLDNAME_LEN_WRITE) return false;
    for (QChar c : nome)
        if (c.unicode() > 0x7E || !(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return true;
}

QString CampoNonValido(const DbfCampo &campo)
{
    if (!NomeValido(campo.nome)) return QStringLiteral("nome di campo non valido \"%1\"").arg(campo.nome);
    switch (campo.tipo) {
    case 'C':
        if (campo.larghezza >= 1 && campo.larghezza <= 254 && campo.decimali == 0) return {};
        break;
    case 'N':
    case 'F':
        // Decimals need room for the point and one digit before it: width 8 allows 6 of them, as
        // in 1.234567, and width 2 allows none.
        if (campo.larghezza >= 1 && campo.larghezza <= 20 && campo.decimali >= 0 &&
            (campo.decimali == 0 || campo.decimali <= campo.larghezza - 2))
            return {};
        break;
    case 'D':
        if (campo.larghezza == 8 && campo.decimali == 0) return {};
        break;
    case 'L':
        if (campo.larghezza == 1 && campo.decimali == 0) return {};
        break;
    default:
        return QStringLiteral("tipo '%1' del campo %2 non scrivibile")
            .arg(QLatin1Char(campo.tipo))
            .arg(campo.nome);
    }
    return QStringLiteral("dimensioni %1,%2 non valide per il campo %3 di tipo %4")
        .arg(campo.larghezza)
        .arg(campo.decimali)
        .arg(campo.nome)
        .arg(QLatin1Char(campo.tipo));
}

} // namespace

// Close clears the pointer, so it can be called again and the destructor does not close the table
// twice. RecordCount, Append and Update take a null pointer as a closed table.
struct DbfWriter::Handle {
    DBFHandle dbf = nullptr;
    ~Handle() { Close(); }
    void Close()
    {
        if (dbf != nullptr) DBFClose(dbf);
        dbf = nullptr;
    }
};

DbfWriter::DbfWriter(const QString &path, const QString &workPath, bool created)
    : m_handle(std::make_unique<Handle>()), m_path(path), m_workPath(workPath), m_created(created)
{
}

// The table is closed first because shapelib still has the file open. m_created protects a table
// from Open, where m_workPath is the table itself; an empty m_workPath means that Commit has
// already dealt with the work file.
DbfWriter::~DbfWriter()
{
    m_handle->Close();
    if (m_created && !m_workPath.isEmpty()) QFile::remove(m_workPath);
}

// All fields are checked before the disk is touched, so a refused definition leaves no file. Once
// writer exists, a throw destroys it, which closes and removes the work file.
std::unique_ptr<DbfWriter> DbfWriter::Create(const QString &path, const QList<DbfCampo> &fields)
{
    if (fields.isEmpty())
        throw db::Error(QStringLiteral("Impossibile creare il file %1: nessun campo.").arg(Native(path)));
    QStringList nomi;
    for (const DbfCampo &campo : fields) {
        const QString errore = CampoNonValido(campo);
        if (!errore.isEmpty())
            throw db::Error(QStringLiteral("Impossibile creare il file %1: %2.").arg(Native(path), errore));
        if (nomi.contains(campo.nome.toUpper()))
            throw db::Error(QStringLiteral("Impossibile creare il file %1: campo %2 ripetuto.")
                                .arg(Native(path), campo.nome));
        nomi << campo.nome.toUpper();
    }
    // shapelib puts its own ".dbf" in place of the extension of the name it is given.
    const QFileInfo info(path);
    // For LISTINO.DBF this gives LISTINO.nuovo.dbf in the same folder. Without the final .dbf,
    // shapelib would take .nuovo for the extension and create a file under another name than
    // m_workPath.
    const QString work = info.dir().filePath(info.completeBaseName() + QStringLiteral(".nuovo.dbf"));
    QFile::remove(work);
    std::unique_ptr<DbfWriter> writer(new DbfWriter(path, work, true));
    // Language driver 87 is 0x57, which DbfReader decodes as Windows-1252, the encoding Encoded
    // uses for texts; the two must change together.
    writer->m_handle->dbf = DBFCreateEx(QFile::encodeName(work).constData(), "LDID/87");
    if (writer->m_handle->dbf == nullptr)
        throw db::Error(
            QStringLiteral("Impossibile creare il file %1: la cartella non è scrivibile o non esiste.")
                .arg(Native(path)));
    for (const DbfCampo &campo : fields) {
        const QByteArray nome = campo.nome.toUpper().toLatin1();
        if (DBFAddNativeFieldType(writer->m_handle->dbf, nome.constData(), campo.tipo, campo.larghezza,
                                  campo.decimali) < 0)
            throw db::Error(QStringLiteral("Impossibile creare il file %1: campo %2 rifiutato.")
                                .arg(Native(path), campo.nome));
        DbfCampo scritto = campo;
        scritto.nome = campo.nome.toUpper();
        writer->m_offsets << writer->m_recordLength;
        writer->m_recordLength += campo.larghezza;
        writer->m_fields << scritto;
    }
    return writer;
}

std::unique_ptr<DbfWriter> DbfWriter::Open(const QString &path)
{
    const DbfIntestazione intestazione = ControllaDbf(path);
    std::unique_ptr<DbfWriter> writer(new DbfWriter(path, path, false));
    for (const DbfCampo &campo : intestazione.campi) {
        writer->m_offsets << writer->m_recordLength;
        writer->m_recordLength += campo.larghezza;
        writer->m_fields << campo;
    }
    writer->m_handle->dbf = DBFOpen(QFile::encodeName(path).constData(), "rb+");
    if (writer->m_handle->dbf == nullptr)
        throw db::Error(
            QStringLiteral("Impossibile aprire in scrittura il file %1: il file è protetto o in uso.")
                .arg(Native(path)));
    if (DBFGetRecordCount(writer->m_handle->dbf) != intestazione.record)
        throw db::Error(QStringLiteral("Il file %1 non è un archivio dBase leggibile.").arg(Native(path)));
    return writer;
}

int DbfWriter::RecordCount() const
{
    return m_handle->dbf ? DBFGetRecordCount(m_handle->dbf) : 0;
}

// Numbers are set to the right and texts to the left, filled with blanks to the field's width so
// that Record replaces like for like. An empty value becomes blanks, or ? in a logical field,
// which keeps it apart from 0 and F. A number or text that is too long is refused, not cut.
QByteArray DbfWriter::Encoded(const DbfCampo &field, const QVariant &value) const
{
    const auto troppoLargo = [&](const QString &testo) {
        return db::Error(
            QStringLiteral("File %1: il valore \"%2\" del campo %3 supera le %4 posizioni dichiarate.")
                .arg(Native(m_path), testo.left(40), field.nome)
                .arg(field.larghezza));
    };
    const auto nonValido = [&](const QString &testo) {
        return db::Error(QStringLiteral("File %1: il valore \"%2\" non è valido per il campo %3.")
                             .arg(Native(m_path), testo.left(40), field.nome));
    };
    const bool vuoto = value.isNull() || !value.isValid();
    QByteArray bytes;
    switch (field.tipo) {
    case 'N':
    case 'F': {
        if (vuoto) break;
        bool ok = false;
        double numero = value.toDouble(&ok);
        if (!ok || !std::isfinite(numero)) throw nonValido(value.toString());
        // A negative amount that rounds to nothing is written as 0, not "-0.00".
        if (std::abs(numero) < 0.5 * std::pow(10.0, -field.decimali)) numero = 0;
        // Rounded first, halves away from zero on the value as stored: the conversion alone rounds
        // the binary neighbour (1,005 would become 1.00).
        bytes = QByteArray::number(RoundHalfAwayFromZero(numero, field.decimali), 'f', field.decimali);
        // Sign and point count as places: with width 6 and 2 decimals, 999.99 fits, while 1000.00
        // takes 7 places and is refused.
        if (bytes.size() > field.larghezza) throw troppoLargo(QString::fromLatin1(bytes));
        return bytes.rightJustified(field.larghezza, ' ');
    }
    case 'D': {
        if (vuoto) break;
        const QDate data = value.toDate();
        if (!data.isValid() || data.year() < 1 || data.year() > 9999) throw nonValido(value.toString());
        bytes = data.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        return bytes;
    }
    case 'L':
        if (vuoto) return QByteArray("?");
        return QByteArray(value.toBool() ? "T" : "F");
    default: {
        if (vuoto) break;
        QStringEncoder encoder("windows-1252");
        bytes = encoder(value.toString());
        if (bytes.size() > field.larghezza) throw troppoLargo(value.toString());
        return bytes.leftJustified(field.larghezza, ' ');
    }
    }
    return QByteArray(field.larghezza, ' ');
}

// Starts from base and replaces only the fields named in values, so the rest keeps Append's blanks
// or Update's old contents, the deletion flag included. Names match without regard to case or
// outer blanks; one the table does not have is refused before any value is encoded.
QByteArray DbfWriter::Record(const QByteArray &base, const QVariantHash &values) const
{
    QByteArray record = base;
    QHash<QString, QVariant> perNome;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString nome = it.key().trimmed().toUpper();
        bool trovato = false;
        for (const DbfCampo &campo : m_fields)
            trovato = trovato || campo.nome == nome;
        if (!trovato)
            throw db::Error(QStringLiteral("File %1: il campo %2 non esiste.").arg(Native(m_path), it.key()));
        perNome.insert(nome, it.value());
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        const DbfCampo &campo = m_fields.at(i);
        const auto it = perNome.constFind(campo.nome);
        if (it == perNome.constEnd()) continue;
        record.replace(m_offsets.at(i), campo.larghezza, Encoded(campo, *it));
    }
    return record;
}

void DbfWriter::Write(int record, const QByteArray &bytes)
{
    if (!DBFWriteTuple(m_handle->dbf, record, const_cast<char *>(bytes.constData())))
        throw db::Error(
            QStringLiteral(
                "Impossibile scrivere il file %1: scrittura non riuscita (disco pieno o file protetto).")
                .arg(Native(m_path)));
}

void DbfWriter::Append(const QVariantHash &values)
{
    if (!m_handle->dbf) throw db::Error(QStringLiteral("Il file %1 è già chiuso.").arg(Native(m_path)));
    QByteArray blank(m_recordLength, ' ');
    // Logical fields start with the same unset mark that Encoded writes for an empty value.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).tipo == 'L') blank[m_offsets.at(i)] = '?';
    // Every value is encoded before the record is written: a refusal writes nothing.
    Write(RecordCount(), Record(blank, values));
}

void DbfWriter::Update(int record, const QVariantHash &values)
{
    if (!m_handle->dbf) throw db::Error(QStringLiteral("Il file %1 è già chiuso.").arg(Native(m_path)));
    // Without the upper bound, a number equal to the count would add a row instead of failing.
    // Records are 0-based, while the message counts from 1.
    if (record < 0 || record >= RecordCount())
        throw db::Error(QStringLiteral("File %1: il record %2 non esiste (il file ne ha %3).")
                            .arg(Native(m_path))
                            .arg(record + 1)
                            .arg(RecordCount()));
    const char *tuple = DBFReadTuple(m_handle->dbf, record);
    if (tuple == nullptr)
        throw db::Error(QStringLiteral("Errore di lettura del file %1 al record %2.")
                            .arg(Native(m_path))
                            .arg(record + 1));
    // The record is copied out of shapelib's buffer before it is edited, so a value refused by
    // Encoded leaves the row as it was.
    Write(record, Record(QByteArray(tuple, m_recordLength), values));
}

// Closing comes first, because it makes shapelib write out its pending header and record before
// the file is moved. A table from Open needs nothing more, and a second call does nothing. Whether
// the replacement succeeds or fails, m_workPath ends empty, so the destructor has nothing left to
// remove.
void DbfWriter::Commit()
{
    if (!m_handle->dbf) return;
    m_handle->Close();
    if (!m_created) return;
    if (!SostituisciFile(m_workPath, m_path)) {
        QFile::remove(m_workPath);
        m_workPath.clear();
        throw db::Error(QStringLiteral("Impossibile creare il file %1.").arg(Native(m_path)));
    }
    m_workPath.clear();
}

} // namespace io
