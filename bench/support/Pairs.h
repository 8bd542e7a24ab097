#pragma once
// Benchmarks that weigh a program path against a hand-written baseline doing the same work: both
// run in pairs, the first side alternating, and the medians, their ratio and its goal are
// reported. The baselines that print draw on PlainPdf.

#include "Bench.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Runs `measured` and `baseline` (each returns its milliseconds) once an iteration, the first
// side alternating; the iteration time is the measured side's. Sets `<measuredName>`, raw_ms,
// ratio and goal.
inline void RunPairs(benchmark::State &state, const std::string &measuredName, double goal,
                     const std::function<double()> &measured, const std::function<double()> &baseline)
{
    std::vector<double> measuredMs, baselineMs;
    for (auto _ : state) {
        const bool measuredFirst = measuredMs.size() % 2 == 0;
        double f = 0, r = 0;
        if (measuredFirst) f = measured();
        r = baseline();
        if (!measuredFirst) f = measured();
        measuredMs.push_back(f);
        baselineMs.push_back(r);
        state.SetIterationTime(f / 1000.0);
    }
    const double f = Median(measuredMs), r = Median(baselineMs);
    state.counters[measuredName] = f;
    state.counters["raw_ms"] = r;
    state.counters["ratio"] = r > 0 ? f / r : 0;
    state.counters["goal"] = goal;
}

// The company a printed report runs on: its currency (EUR) and company line set, and a folder
// for the PDF files.
struct ReportCompany {
    TDati dati;
    QTemporaryDir dir;

    explicit ReportCompany(bool preferences = true)
    {
        OpenCompany(dati, preferences);
        SetReportHeading(dati);
        dati.Database2->ExecSQL(QStringLiteral("UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, "
                                               "DECIMALI) VALUES ('EUR', 'Euro', 1, 2) MATCHING (DIV)"));
    }
};

// An A4 PDF at 1200 dpi drawn by hand with a 10 mm margin: texts in boxes of a fixed height,
// positions in millimetres from the margin.
class PlainPdf {
public:
    PlainPdf(const QString &path, QPageLayout::Orientation orientation, double textHeightMm)
        : writer(path), m_textHeight(textHeightMm)
    {
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(orientation);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        painter.begin(&writer);
        mm = writer.resolution() / 25.4;
    }

    static QFont Font(double size, bool bold)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(size);
        font.setBold(bold);
        return font;
    }

    // Sets the font only when it changes.
    void Use(const QFont &font)
    {
        if (m_current != &font) painter.setFont(font);
        m_current = &font;
    }

    void Text(double x, double y, double w, const QString &s, bool alignRight = false)
    {
        constexpr int left = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        constexpr int right = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        painter.drawText(QRectF((10 + x) * mm, (10 + y) * mm, w * mm, m_textHeight * mm),
                         alignRight ? right : left, s);
    }

    QPdfWriter writer;
    QPainter painter;
    double mm = 0;

private:
    double m_textHeight;
    const QFont *m_current = nullptr;
};

} // namespace bench
