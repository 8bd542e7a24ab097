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
// (a "Table." prefix is ignored), + - * / (a division by zero gives 0), comparisons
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

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    std::vector<Node *> m_aggregates;
};

} // namespace rep
