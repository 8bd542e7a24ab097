#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace rep {

// Reads a field of the current row for an expression.
using FieldReader = std::function<QVariant(const QString &field)>;

// A compiled report expression: numbers (decimal point), 'strings', TRUE/FALSE, field names
// (a "Table." prefix is ignored), + - * / (a division by zero gives 0; + joins texts, numbers
// joining a text in Italian form), comparisons
// = <> < > <= >=, AND OR NOT, parentheses, IF(cond, then, else), SUM(expr) and COUNT.
// SUM and COUNT accumulate over the rows passed to Accumulate until ResetAggregates.
// Throws rep::Error for a syntax error.
class Expr {
public:
    explicit Expr(const QString &text);
    ~Expr();
    Expr(Expr &&) noexcept;
    Expr &operator=(Expr &&) noexcept;

    const QString &Text() const { return m_text; }
    QVariant Evaluate(const FieldReader &read) const;
    bool HasAggregates() const { return !m_aggregates.empty(); }
    void Accumulate(const FieldReader &read);
    void ResetAggregates();
    // The running totals, to take back a row that was accumulated too early.
    std::vector<double> SaveAggregates() const;
    void RestoreAggregates(const std::vector<double> &saved);

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    std::vector<Node *> m_aggregates;
};

} // namespace rep
