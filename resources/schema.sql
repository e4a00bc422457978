-- The layout of a Veloxia database (format version 2): seven tables and the
-- three saved queries, as SQLite reads them. Only SQLite's own features are
-- used here, so any SQLite tool reads every table and view. The template
-- DataBike.dat is made from this file at build time; the password check lives
-- in the table vx_meta, which the template maker fills.
--
-- Declared types name the DAO type of each column: TEXT(n), MEMO, SHORT, LONG,
-- SINGLE, DOUBLE, DATETIME, BIT, CURRENCY. A memo is declared "MEMO TEXT" so
-- SQLite keeps a note such as "007" as text. Dates and times are serial day
-- numbers (days since 30/12/1899; a time taken is a fraction of day 0).
-- Text keys compare without regard to case, as the program's searches do.
--
-- Deleting or renaming an athlete, a climb or a route carries its times and
-- samples with it (the card's confirmation says all its data goes): every
-- reference below cascades.

PRAGMA application_id = 1447843889;  -- "VLX1": a database of ours
PRAGMA user_version = 2;             -- the format version

CREATE TABLE "Dati Personali" (
    "IDPersonale"  TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
    "Cognome"      TEXT(15),
    "Nome"         TEXT(10),
    "Datanascita"  DATETIME,
    "Peso"         SINGLE,      -- rider, kg
    "Fqped"        SHORT,       -- pedalling cadence, rpm
    "Fcmax"        SHORT,       -- maximum heart rate
    "Pesobici"     SINGLE,      -- bike and accessories, kg
    "Circonfruota" SINGLE,      -- wheel circumference, m
    "Kmparziali"   SINGLE       -- km travelled
);

CREATE TABLE "Dati Salite" (
    "IDPercorso"    TEXT(250) COLLATE NOCASE NOT NULL PRIMARY KEY,
    "Lunghezza"     SINGLE,     -- km
    "Quotainiziale" SHORT,      -- m
    "Quotafinale"   SHORT,      -- m
    "Regione"       TEXT(250),
    "Località"      TEXT(250),
    "Provincia"     TEXT(50),
    "Telefono"      TEXT(250),
    "Fax"           TEXT(250),
    "E-mail"        TEXT(250),
    "Url"           TEXT(250),
    "Descrizione"   MEMO TEXT
);

CREATE TABLE "Dati Percorsi" (
    "IDPercorso"  TEXT(250) COLLATE NOCASE NOT NULL PRIMARY KEY,
    "Lunghezza"   SINGLE,       -- km
    "Periodo"     TEXT(250),
    "Regione"     TEXT(250),
    "Località"    TEXT(250),
    "Provincia"   TEXT(50),
    "Telefono"    TEXT(250),
    "Fax"         TEXT(250),
    "E-mail"      TEXT(250),
    "Url"         TEXT(250),
    "Descrizione" MEMO TEXT
);

-- Altimetry samples; always read ordered by DistParz.
CREATE TABLE "CampioniSalite" (
    "IDPercorso" TEXT(250) COLLATE NOCASE
                 REFERENCES "Dati Salite" ("IDPercorso") ON DELETE CASCADE ON UPDATE CASCADE,
    "DistParz"   SINGLE,        -- km from the start
    "Altezza"    SHORT,         -- m
    "Note"       TEXT(255)
);
CREATE INDEX "CampioniSalite_Percorso" ON "CampioniSalite" ("IDPercorso", "DistParz");

CREATE TABLE "CampioniPercorsi" (
    "IDPercorso" TEXT(250) COLLATE NOCASE
                 REFERENCES "Dati Percorsi" ("IDPercorso") ON DELETE CASCADE ON UPDATE CASCADE,
    "DistParz"   SINGLE,
    "Altezza"    SHORT,
    "Note"       TEXT(255)
);
CREATE INDEX "CampioniPercorsi_Percorso" ON "CampioniPercorsi" ("IDPercorso", "DistParz");

CREATE TABLE "Tempi Salita" (
    "IDPersonale" TEXT(50) COLLATE NOCASE
                  REFERENCES "Dati Personali" ("IDPersonale") ON DELETE CASCADE ON UPDATE CASCADE,
    "IDPercorso"  TEXT(250) COLLATE NOCASE
                  REFERENCES "Dati Salite" ("IDPercorso") ON DELETE CASCADE ON UPDATE CASCADE,
    "Data"        DATETIME,
    "Tempo"       DATETIME,     -- time taken, on day 0
    "Anteriore"   SHORT,        -- chainring teeth used
    "Posteriore"  SHORT,        -- sprocket teeth used
    "Note"        MEMO TEXT
);
CREATE INDEX "Tempi Salita_Personale" ON "Tempi Salita" ("IDPersonale");
CREATE INDEX "Tempi Salita_Percorso" ON "Tempi Salita" ("IDPercorso");
CREATE INDEX "Tempi Salita_Data" ON "Tempi Salita" ("Data");

CREATE TABLE "Tempi Allenamento" (
    "IDPersonale" TEXT(50) COLLATE NOCASE
                  REFERENCES "Dati Personali" ("IDPersonale") ON DELETE CASCADE ON UPDATE CASCADE,
    "IDPercorso"  TEXT(250) COLLATE NOCASE
                  REFERENCES "Dati Percorsi" ("IDPercorso") ON DELETE CASCADE ON UPDATE CASCADE,
    "Data"        DATETIME,
    "Tempo"       DATETIME,
    "Note"        MEMO TEXT
);
CREATE INDEX "Tempi Allenamento_Personale" ON "Tempi Allenamento" ("IDPersonale");
CREATE INDEX "Tempi Allenamento_Percorso" ON "Tempi Allenamento" ("IDPercorso");
CREATE INDEX "Tempi Allenamento_Data" ON "Tempi Allenamento" ("Data");

-- [Riepilogo Salite]: one row per climb time, with the computed performance.
-- The formulas are those of the climbing simulator and the power model:
--   s      = the time taken in whole seconds = Tempo x 86400
--   gain   = Dislivello = Quotafinale - Quotainiziale (m)
--   slope  = gain / (Lunghezza x 1000); Pendenza media = slope in %, 2 decimals
--   VAMA   = gain x 3600 / s (m/h); VAM = VAMA to the nearest metre
--   Velocità = Lunghezza x 3600 / s (km/h) to 2 decimals, as text written
--     the way the program writes a number with the decimal comma ("11,22",
--     "21,5", "10"); the analyses read it through cdbl, which takes this
--     form in every locale
--   v      = Lunghezza x 1000 / s (m/s); W = Peso + Pesobici (kg)
--   Potenza = (0.021 v² + W (slope + 0.01)) v 9.81 to the nearest watt
--   PotenzaPeso = Potenza / W (W/kg), 2 decimals
--   Pedalate = v x 60 / (Circonfruota x Anteriore / Posteriore) (rpm)
--   recommended gears: with the road chainrings 30, 39, 53, cadence c = Fqped
--     and circumference C = Circonfruota (70 rpm and 2.12 m where the athlete
--     left them empty), r(k) = whole part of C k c 6 / 100 / Velocità; the
--     53 when r(53) <= 22, else the 39 when r(39) <= 28, else the 30; the
--     sprocket is r of the chosen ring
--   Velocità media ideale = C x ring / sprocket x c x 60 / 1000 (km/h), the
--     speed at the athlete's cadence on the recommended gear, 2 decimals
-- A time of zero seconds gives Null in every computed column.
CREATE VIEW "Riepilogo Salite" AS
SELECT
    b."IDPersonale"   AS "IDPersonale",
    b."IDPercorso"    AS "IDPercorso",
    b."Data"          AS "Data",
    b."Lunghezza"     AS "Lunghezza",
    b."Quotainiziale" AS "Quotainiziale",
    b."Quotafinale"   AS "Quotafinale",
    b.gain            AS "Dislivello",
    ROUND(b.slope * 100, 2) AS "Pendenza media",
    b."Tempo"         AS "Tempo",
    CAST(ROUND(b.gain * 3600.0 / b.secs) AS INTEGER) AS "VAM",
    replace(rtrim(rtrim(printf('%.2f', ROUND(b.kmh, 2)), '0'), '.'), '.', ',') AS "Velocità",
    CAST(ROUND(b.v * 60 * b."Posteriore" / (b.circ * b."Anteriore")) AS INTEGER) AS "Pedalate",
    b."Anteriore"     AS "Anteriore",
    b."Posteriore"    AS "Posteriore",
    CASE WHEN b.r53 IS NULL THEN NULL
         WHEN b.r53 <= 22 THEN 53 WHEN b.r39 <= 28 THEN 39 ELSE 30 END AS "Anteriore consigliato",
    CASE WHEN b.r53 IS NULL THEN NULL
         WHEN b.r53 <= 22 THEN b.r53 WHEN b.r39 <= 28 THEN b.r39 ELSE b.r30 END AS "Posteriore consigliato",
    ROUND(CASE WHEN b.r53 IS NULL THEN NULL
               WHEN b.r53 <= 22 THEN b.circ * 53.0 / NULLIF(b.r53, 0)
               WHEN b.r39 <= 28 THEN b.circ * 39.0 / NULLIF(b.r39, 0)
               ELSE b.circ * 30.0 / NULLIF(b.r30, 0) END * b.cad * 60 / 1000, 2) AS "Velocità media ideale",
    ROUND((0.021 * b.v * b.v + b.w * (b.slope + 0.01)) * b.v * 9.81) AS "Potenza",
    ROUND(ROUND((0.021 * b.v * b.v + b.w * (b.slope + 0.01)) * b.v * 9.81) / NULLIF(b.w, 0), 2) AS "PotenzaPeso",
    b."Lunghezza"     AS "Lunghezzau",
    b.gain * 3600.0 / b.secs AS "VAMA"
FROM (
    SELECT
        g.*,
        CAST(g.circ * 53 * g.cad * 6 / 100 / g.kmh AS INTEGER) AS r53,
        CAST(g.circ * 39 * g.cad * 6 / 100 / g.kmh AS INTEGER) AS r39,
        CAST(g.circ * 30 * g.cad * 6 / 100 / g.kmh AS INTEGER) AS r30
    FROM (
        SELECT
            t."IDPersonale", t."IDPercorso", t."Data", t."Tempo", t."Anteriore", t."Posteriore",
            s."Lunghezza", s."Quotainiziale", s."Quotafinale",
            s."Quotafinale" - s."Quotainiziale" AS gain,
            (s."Quotafinale" - s."Quotainiziale") / NULLIF(s."Lunghezza" * 1000.0, 0) AS slope,
            NULLIF(ROUND(t."Tempo" * 86400), 0) AS secs,
            s."Lunghezza" * 1000.0 / NULLIF(ROUND(t."Tempo" * 86400), 0) AS v,
            s."Lunghezza" * 3600.0 / NULLIF(ROUND(t."Tempo" * 86400), 0) AS kmh,
            COALESCE(p."Peso", 0) + COALESCE(p."Pesobici", 0) AS w,
            COALESCE(p."Circonfruota", 2.12) AS circ,
            COALESCE(p."Fqped", 70) AS cad
        FROM "Tempi Salita" t
        JOIN "Dati Salite" s ON s."IDPercorso" = t."IDPercorso"
        LEFT JOIN "Dati Personali" p ON p."IDPersonale" = t."IDPersonale"
    ) g
) b;

-- [Riepilogo Tempi Allenamento]: one row per training, with the flat-riding
-- simulator's model (no slope term):
--   s = Tempo x 86400; Distanza = Dist2 = the route's Lunghezza (km)
--   Velocità media = Lunghezza x 3600 / s (km/h), text as Velocità above
--   v = Lunghezza x 1000 / s (m/s); W = Peso + Pesobici (kg)
--   Potenza = (0.021 v² + W x 0.01) v 9.81 to the nearest watt
--   PotenzaPeso = Potenza / W, 2 decimals
CREATE VIEW "Riepilogo Tempi Allenamento" AS
SELECT
    b."IDPersonale" AS "IDPersonale",
    b."IDPercorso"  AS "IDPercorso",
    b."Data"        AS "Data",
    b."Lunghezza"   AS "Distanza",
    b."Tempo"       AS "Tempo",
    replace(rtrim(rtrim(printf('%.2f', ROUND(b.kmh, 2)), '0'), '.'), '.', ',') AS "Velocità media",
    ROUND((0.021 * b.v * b.v + b.w * 0.01) * b.v * 9.81) AS "Potenza",
    ROUND(ROUND((0.021 * b.v * b.v + b.w * 0.01) * b.v * 9.81) / NULLIF(b.w, 0), 2) AS "PotenzaPeso",
    b."Lunghezza"   AS "Dist2"
FROM (
    SELECT
        t."IDPersonale", t."IDPercorso", t."Data", t."Tempo", r."Lunghezza",
        r."Lunghezza" * 1000.0 / NULLIF(ROUND(t."Tempo" * 86400), 0) AS v,
        r."Lunghezza" * 3600.0 / NULLIF(ROUND(t."Tempo" * 86400), 0) AS kmh,
        COALESCE(p."Peso", 0) + COALESCE(p."Pesobici", 0) AS w
    FROM "Tempi Allenamento" t
    JOIN "Dati Percorsi" r ON r."IDPercorso" = t."IDPercorso"
    LEFT JOIN "Dati Personali" p ON p."IDPersonale" = t."IDPersonale"
) b;

-- [Riepilogo per Atleta]: one row per athlete who has climb times or
-- trainings (either kind alone is enough), with the totals of each kind over
-- the two queries above: counts (0 when none), sums, maxima, minima and means
-- of the climb lengths, height gains and ascent rates, and of the training
-- distances. Ordered by athlete code.
CREATE VIEW "Riepilogo per Atleta" AS
SELECT
    p."IDPersonale" AS "IDPersonale",
    p."Cognome"     AS "Cognome",
    p."Nome"        AS "Nome",
    COALESCE(c.n, 0) AS "ConteggioDiIDPercorso",
    c.sl  AS "SommaDiLunghezzau",
    c.xl  AS "MaxDiLunghezzau",
    c.nl  AS "MinDiLunghezzau",
    c.al  AS "MediaDiLunghezzau",
    c.sd  AS "SommaDiDislivello",
    c.xd  AS "MaxDiDislivello",
    c.nd  AS "MinDiDislivello",
    c.ad  AS "MediaDiDislivello",
    c.xv  AS "MaxDiVAMA",
    c.nv  AS "MinDiVAMA",
    c.av  AS "MediaDiVAMA",
    COALESCE(a.n, 0) AS "ConteggioDiPercorso",
    a.sd  AS "SommaDiDist2",
    a.xd  AS "MaxDiDist2",
    a.nd  AS "MinDiDist2",
    a.ad  AS "MediaDiDist2"
FROM "Dati Personali" p
LEFT JOIN (
    SELECT "IDPersonale" AS id, COUNT(*) AS n,
           SUM("Lunghezzau") AS sl, MAX("Lunghezzau") AS xl, MIN("Lunghezzau") AS nl, AVG("Lunghezzau") AS al,
           SUM("Dislivello") AS sd, MAX("Dislivello") AS xd, MIN("Dislivello") AS nd, AVG("Dislivello") AS ad,
           MAX("VAMA") AS xv, MIN("VAMA") AS nv, AVG("VAMA") AS av
    FROM "Riepilogo Salite" GROUP BY "IDPersonale"
) c ON c.id = p."IDPersonale"
LEFT JOIN (
    SELECT "IDPersonale" AS id, COUNT(*) AS n,
           SUM("Dist2") AS sd, MAX("Dist2") AS xd, MIN("Dist2") AS nd, AVG("Dist2") AS ad
    FROM "Riepilogo Tempi Allenamento" GROUP BY "IDPersonale"
) a ON a.id = p."IDPersonale"
WHERE c.n IS NOT NULL OR a.n IS NOT NULL
ORDER BY p."IDPersonale";
