-- Nodes of the catalogue explorer's department tree (local store): one row
-- per node, refilled whenever the explorer opens. Ref is the node's
-- position over the whole tree from 0; Id_Sub is empty on a department
-- node.

CREATE TABLE IF NOT EXISTS RepSub (
    Ref                          INTEGER PRIMARY KEY,
    Cod_Rep                      INTEGER,
    Id_Sub                       VARCHAR(8)
);
