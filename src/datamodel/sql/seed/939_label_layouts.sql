-- What a new company prints its labels with: one standard layout for each label family that
-- prints, on common stationery, with the two first price lists and the barcode and code a shop
-- keeps on its articles. No logo is named: the program cannot know the firm's picture, and a
-- layout without one prints without it. The shelf tag is the company's default layout.
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE)
    VALUES ('Frontalino', 'Battente', 210, 297, 2, 35, 10, 10, 10, 10, 5, 30, 20, 1, 2, 'EAN', 'INTERNO', 'S');
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE)
    VALUES ('Etichetta', 'Etichetta', 210, 297, 5, 30, 10, 10, 5, 5, 2.5, 30, 20, 1, 2, 'EAN', 'INTERNO', 'N');
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE)
    VALUES ('Offerta', 'Offerta', 150, 110, 1, 100, 5, 5, 5, 5, 0, 30, 20, 1, 2, 'EAN', 'INTERNO', 'S');
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE)
    VALUES ('Locandina', 'Locandina', 297, 210, 1, 190, 10, 10, 10, 10, 0, 30, 20, 1, 2, 'EAN', 'INTERNO', 'S');
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE)
    VALUES ('Fuori Banco', 'FuoriBanco', 210, 148, 1, 128, 10, 10, 10, 10, 0, 30, 20, 1, 2, 'EAN', 'INTERNO', 'N');
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE)
    VALUES ('Blister', 'Blister', 210, 297, 6, 25, 10, 10, 10, 10, 2, 30, 20, 1, 2, 'EAN', 'INTERNO', 'N');
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE,
                     Dimensione)
    VALUES ('Scheda Tecnica', 'Note', 210, 297, 2, 135, 10, 10, 10, 10, 5, 30, 20, 1, 2, 'EAN', 'INTERNO', 'N', 10);
INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette,
                     MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne,
                     LogoLarghezza, LogoAltezza, Listino1, LISTINO2, TIPOBARRE, TipoCodice, VARIACOLORE)
    VALUES ('Catalogo', 'Catalogo', 210, 297, 2, 70, 10, 10, 10, 10, 5, 30, 20, 1, 2, 'EAN', 'INTERNO', 'N');

UPDATE PUNTATORI SET Etichetta = 'Frontalino';

COMMIT;
