#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace io {

// A dBase table read row by row through shapelib. Texts are decoded by the file's code page
// (the language driver byte or a .cpg file beside it); a file that names none is taken as
// Windows-1252, the code page of the programs that write these files here. Deleted rows are
// skipped by Next(). Failures throw db::Error with an Italian message. A field is read whole: a NUL
// byte inside it (not among the padding at its end) refuses it naming field, row and file, since
// no code or number holds one.
class DbfReader {
public:
    explicit DbfReader(const QString &path);
    ~DbfReader();
    DbfReader(const DbfReader &) = delete;
    DbfReader &operator=(const DbfReader &) = delete;

    int RecordCount() const { return m_count; }
    // Field names in upper case, in the file's order.
    const QStringList &FieldNames() const { return m_names; }
    bool HasField(const QString &name) const;

    // Moves to the next row that is not deleted; false past the last.
    bool Next();
    // The current row's number in the file (0-based, deleted rows counted), as DbfWriter::Update
    // takes it.
    int Row() const { return m_row; }
    // The current row's value: trimmed text for character fields, a number for numeric ones
    // (read strictly, platform/core/NumeroEsterno.h, with the point), a date for date fields, a
    // bool for logical ones; null for an empty value, a number or date that does not read, or a
    // field the file does not have.
    QVariant Value(const QString &name) const;
    QString Text(const QString &name) const { return Value(name).toString(); }
    // The current row's value as the file holds it, decoded and trimmed, whatever the field's
    // type: a reader that must tell an empty number from one that does not read looks here.
    QString Raw(const QString &name) const;
    // The current row's text field with its leading blanks, only the trailing ones cut: a
    // reader that takes characters by position within the field looks here.
    QString Untrimmed(const QString &name) const;

    // The code page the texts are decoded with, as shapelib reports it ("LDID/87", "1252").
    const QString &CodePage() const { return m_codePage; }

private:
    // The current row's field as the file holds it, without its padding.
    QByteArray Bytes(int field) const;

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
    QStringList m_names;
    QList<char> m_types;
    QList<int> m_offsets, m_widths;
    int m_count = 0;
    int m_row = -1;
    QString m_codePage;
};

} // namespace io
