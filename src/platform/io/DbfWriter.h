#pragma once

#include "platform/io/DbfHeader.h"

#include <QList>
#include <QString>
#include <QVariantHash>

#include <memory>

namespace io {

// A dBase table written through shapelib: a new file with its fields, records appended, records
// updated in place. Texts are written in Windows-1252, the code page the outside programs that
// read these files expect, and the file says so (language driver 0x57).
//
// A value that does not fit its field refuses the record with a message naming the file, the
// field and the value, before a byte of it is written. A new file is written under a temporary
// name and takes its own only at Commit(), so that a refused or abandoned file leaves nothing.
// Failures throw db::Error with an Italian message naming the file.
class DbfWriter {
public:
    // A new table with these fields: types C (text, 1-254), N and F (number with its decimals,
    // 1-20), D (date, 8) and L (yes/no, 1); names of at most 10 characters.
    static std::unique_ptr<DbfWriter> Create(const QString &path, const QList<DbfCampo> &fields);
    // An existing table, to append and update records; its header is checked against its size
    // first, as the reader does.
    static std::unique_ptr<DbfWriter> Open(const QString &path);
    // An uncommitted new file is removed; an opened one is closed with what was written.
    ~DbfWriter();
    DbfWriter(const DbfWriter &) = delete;
    DbfWriter &operator=(const DbfWriter &) = delete;

    const QList<DbfCampo> &Fields() const { return m_fields; }
    int RecordCount() const;

    // Appends a record: the fields named (in any case) take the values, the others stay blank.
    void Append(const QVariantHash &values);
    // Changes the named fields of a record (0-based) and leaves the others as they are.
    void Update(int record, const QVariantHash &values);
    // Writes the header and closes the file; a new file takes its name now.
    void Commit();

private:
    DbfWriter(const QString &path, const QString &workPath, bool created);
    QByteArray Encoded(const DbfCampo &field, const QVariant &value) const;
    QByteArray Record(const QByteArray &base, const QVariantHash &values) const;
    void Write(int record, const QByteArray &bytes);

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
    QString m_workPath;
    bool m_created = false;
    QList<DbfCampo> m_fields;
    QList<int> m_offsets; // each field's first byte in a record, after the deletion flag
    int m_recordLength = 1;
};

} // namespace io
