/*
 * What the agent reports read.
 * SOSPESI (AGE): the open part of each due date of the documents that carry the agent's
 * commission, by year and month of the due date, with the sign of the document's journal line and
 * the registration's currency. A due date paid in full is not open.
 * MESEPROVV (AGE): the agent's commissions and their base, by year and month of the registration,
 * with the same sign and currency.
 * AGENTI.Aggiuntiva: the second name line of an agent, as customers and suppliers have.
 */

ALTER TABLE AGENTI ADD Aggiuntiva VARCHAR(30);

SET TERM ^ ;

CREATE PROCEDURE SOSPESI (AGE INTEGER)
RETURNS (ANNO INTEGER, MESE INTEGER, RATA DOUBLE PRECISION, SEGNO VARCHAR(1), DIVISA VARCHAR(4))
AS
BEGIN
  FOR SELECT EXTRACT(YEAR FROM s.Scadenza), EXTRACT(MONTH FROM s.Scadenza),
             s.Rata - COALESCE(s.Importo, 0), p.Segno, r.Divisa
      FROM PROVVIGIONI a
      JOIN PRIMANOTA p ON p.Serieprima = a.Serieprima
      JOIN SCADENZE s ON s.Serieprima = p.Serieprima
      JOIN REGISTRO r ON r.Protocollo = s.Protocollo
      WHERE a.Cod_Sub = :AGE AND s.Rata - COALESCE(s.Importo, 0) <> 0
      INTO :ANNO, :MESE, :RATA, :SEGNO, :DIVISA
  DO
    SUSPEND;
END^

CREATE PROCEDURE MESEPROVV (AGE INTEGER)
RETURNS (ANNO INTEGER, MESE INTEGER, PROVVIG DOUBLE PRECISION, BASEPROVV DOUBLE PRECISION,
         SEGNO VARCHAR(1), DIVISA VARCHAR(4))
AS
BEGIN
  FOR SELECT EXTRACT(YEAR FROM r.DataReg), EXTRACT(MONTH FROM r.DataReg), a.Provvig, a.Base_Provv,
             p.Segno, r.Divisa
      FROM PROVVIGIONI a
      JOIN PRIMANOTA p ON p.Serieprima = a.Serieprima
      JOIN REGISTRO r ON r.Protocollo = p.Protocollo
      WHERE a.Cod_Sub = :AGE
      INTO :ANNO, :MESE, :PROVVIG, :BASEPROVV, :SEGNO, :DIVISA
  DO
    SUSPEND;
END^

SET TERM ; ^
