/*
 * Gives the rows of a supplier's table through one interface, whether they are read one at a time
 * from a dBase file or held in memory from a group table. Each source supplies the count, the step
 * to the next row and the text of a column; codes and numbers are derived from that text in the
 * base class. Avanti comes before the first read, since a source opens ahead of its first row.
 */
#include "outside/Sorgente.h"

#include "platform/db/Error.h"
#include "platform/io/DbfReader.h"
#include "platform/io/TabellaFile.h"

#include <QFileInfo>

#include <stdexcept>

namespace outside {

double SorgenteTabella::Numero(const QString &colonna) const
{
    const QVariant valore = Valore(colonna);
    return valore.isNull() ? 0.0 : valore.toDouble();
}

QString SorgenteTabella::Codice(const QString &colonna, int larghezza) const
{
    const QString codice = Testo(colonna);
    // With a width of 13, a code of 13 characters passes and one of 14 throws.
    if (codice.size() > larghezza) throw db::Error(ValoreNonValido(colonna, m_riga));
    return codice;
}

QVariant SorgenteTabella::Valore(const QString &colonna) const
{
    const QString testo = Testo(colonna);
    // The empty QVariant counts as null, which is how Numero tells a missing value and turns it
    // into 0.
    if (testo.isEmpty()) return {};
    double valore = 0;
    if (!LeggiNumero(testo, valore)) throw db::Error(ValoreNonValido(colonna, m_riga));
    return valore;
}

namespace {

class SorgenteDbf : public SorgenteTabella {
public:
    SorgenteDbf(const QString &percorso, const QStringList &colonne) : m_dbf(percorso)
    {
        for (const QString &colonna : colonne)
            if (!m_dbf.HasField(colonna)) throw db::Error(ColonnaMancante(colonna));
    }
    int Conteggio() const override { return m_dbf.RecordCount(); }
    bool Avanti() override
    {
        if (!m_dbf.Next()) return false;
        // Counted only after a successful read, so error messages name the row being read.
        ++m_riga;
        return true;
    }
    QString Testo(const QString &colonna) const override { return m_dbf.Raw(colonna); }

private:
    io::DbfReader m_dbf;
};

class SorgenteGruppo : public SorgenteTabella {
public:
    SorgenteGruppo(const QString &percorso, const QStringList &colonne) : m_colonne(colonne)
    {
        try {
            m_righe = io::LeggiTabellaFile(percorso, colonne);
        } catch (const std::runtime_error &e) {
            // Callers expect db::Error, so the reader's own exception is converted with its text
            // kept.
            throw db::Error(QString::fromStdString(e.what()));
        }
    }
    int Conteggio() const override { return int(m_righe.size()); }
    bool Avanti() override
    {
        // Past the end m_riga stays on the last row, so further calls keep returning false.
        if (m_riga >= m_righe.size()) return false;
        ++m_riga;
        return true;
    }
    QString Testo(const QString &colonna) const override
    {
        const int i = m_colonne.indexOf(colonna);
        // Before the first Avanti, or for a column not asked for at opening, the text is empty.
        // Rows count from 1, the list from 0.
        if (i < 0 || m_riga < 1 || m_riga > m_righe.size()) return {};
        return m_righe.at(m_riga - 1).at(i).toString().trimmed();
    }

private:
    QStringList m_colonne;
    QList<QVariantList> m_righe;
};

} // namespace

std::unique_ptr<SorgenteTabella> SorgenteTabella::Dbf(const QString &percorso, const QStringList &colonne)
{
    return std::make_unique<SorgenteDbf>(percorso, colonne);
}

std::unique_ptr<SorgenteTabella> SorgenteTabella::TabellaGruppo(const QString &percorso,
                                                                const QStringList &colonne)
{
    return std::make_unique<SorgenteGruppo>(percorso, colonne);
}

std::unique_ptr<SorgenteTabella> SorgenteTabella::Apri(const QString &percorso, const QStringList &colonne)
{
    // Only the part after the last dot counts, in either case: "listino.2.DBF" is read as dBase.
    if (QFileInfo(percorso).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
        return Dbf(percorso, colonne);
    return TabellaGruppo(percorso, colonne);
}

} // namespace outside
