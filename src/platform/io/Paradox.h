#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <memory>

namespace io {

// A field of a Paradox table, its type in Paradox's own letters: A text (width 1-255), N number,
// $ money, S short and I long integer, + autoincrement, L yes/no, D date, T time, @ timestamp;
// M and B (memos and binary objects) are read as absent.
struct ParadoxCampo {
    QString nome;
    char tipo = 'A';
    int larghezza = 0; // bytes in the record
};

// What the header of a Paradox table declares, after it has been checked against the file.
struct ParadoxIntestazione {
    int record = 0;
    int lunghezzaRecord = 0;
    int lunghezzaIntestazione = 0;
    int dimensioneBlocco = 0;
    int blocchi = 0;
    int codePage = 0;
    QList<ParadoxCampo> campi;
};

// Reads the header of a Paradox table (.DB) and checks it, and the chain of its data blocks,
// against the file's size before pxlib is given it: a data table kind, a known block size,
// known field types whose widths add up to the record length, field names inside the header,
// data blocks inside the file linked without a loop, and as many records in them as the header
// claims. Throws db::Error with an Italian message naming the file otherwise.
ParadoxIntestazione ControllaParadox(const QString &percorso);

// A Paradox table read and written through pxlib. Texts are decoded by the table's code page
// and written in it (Windows-1252 for a new table). A value that does not fit its field refuses
// the record with a message naming the file and the field, before anything is written; a new
// table is written under a temporary name and takes its own at Commit(). Failures throw
// db::Error with an Italian message naming the file.
class ParadoxTable {
public:
    // An existing table, read-only or also for appending and updating.
    static std::unique_ptr<ParadoxTable> Open(const QString &path, bool write = false);
    // A new table with these fields (types A, N, $, S, I, L, D; names of at most 25 characters).
    static std::unique_ptr<ParadoxTable> Create(const QString &path, const QList<ParadoxCampo> &fields);
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable &) = delete;
    ParadoxTable &operator=(const ParadoxTable &) = delete;

    const QList<ParadoxCampo> &Fields() const { return m_fields; }
    bool HasField(const QString &name) const;
    int RecordCount() const;

    // The values of a record (0-based) by field name in upper case: text, a number (double or
    // integer), a date, a time, a date and time, a bool; null for an empty value.
    QVariantHash Record(int record) const;
    // A text field of a record with its leading blanks, only the trailing ones cut: a reader that
    // takes characters by position within the field looks here. Empty for another field.
    QString Untrimmed(int record, const QString &name) const;

    void Append(const QVariantHash &values);
    void Update(int record, const QVariantHash &values);
    void Commit();

private:
    explicit ParadoxTable(const QString &path);
    QByteArray Raw(int record) const;
    QByteArray Encoded(const QByteArray &base, const QVariantHash &values) const;
    void Fail(const QString &what) const;

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
    QString m_workPath;
    bool m_created = false;
    bool m_write = false;
    QList<ParadoxCampo> m_fields;
    QList<int> m_offsets;
    int m_recordLength = 0;
    QByteArray m_encoding;
};

} // namespace io
