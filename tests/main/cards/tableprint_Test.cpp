// Table printing of the cards: what they hand to the print dialog, and that
// the queries run on a database of the program.
#include "main/analysis/frmPrint.h"
#include "main/cards/TablePrint.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#ifdef EOF
#undef EOF
#endif

namespace {
// Runs the print entry points of the cards against a sample database and checks what reaches the
// one frmPrint dialog: caption, title and the query text in PrintSQL. This helper opens a query
// and returns its column names in query order, so both tests prove that the SQL runs and that its
// headings are right. Each test points IniFile at a scratch file, creates the sample database,
// prints, finds the dialog and unloads it at the end.
QStringList Colonne(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    QStringList nomi;
    for (int i = 0; i < rs->FieldCount(); ++i)
        nomi << rs->Fields(i).Name();
    return nomi;
}
} // namespace

TEST(TablePrint, WholeTablesRunWithTheirHeadings)
{
    testenv::Scratch scratch;
    bikeroutine::IniFile = scratch.file(QStringLiteral("veloxia.ini"));
    testenv::SampleDb sample;
    struct Caso {
        void (*stampa)(const QString &);
        const char *didascalia;
        const char *titolo;
        QStringList colonne;
    } casi[] = {
        {TablePrint::MyPrintAtleti, "  Dati Personali", "Dati Personali",
         {"Codice", "Cognome", "Nome", "Data nascita", "Peso", "Frequenza Pedalata", "Fcmax", "Peso Bici",
          "Circonferenza ruota", "km parziali"}},
        {TablePrint::MyPrintSalite, "  Dati Salite", "Dati delle Salite",
         {"Nome Salita", "Lunghezza", "Quota Iniziale", "Quota Finale", "Regione", QString::fromUtf8("Località"),
          "Provincia"}},
        {TablePrint::MyPrintPercorsi, " Dati Percorsi", "Dati dei Percorsi",
         {"Nome Percorso", "Lunghezza", "Regione", QString::fromUtf8("Località"), "Provincia"}},
    };
    frmPrint *primo = nullptr;
    for (const Caso &c : casi) {
        c.stampa(QString::fromLatin1(c.didascalia));
        frmPrint *f = forms::Forms::find<frmPrint>();
        ASSERT_NE(nullptr, f);
        // The first round sets the reference; the later two prove that the same object was reused.
        if (!primo)
            primo = f;
        EXPECT_EQ(primo, f);   // one dialog for every caller
        EXPECT_TRUE(f->isVisible());
        // The caption keeps the leading blanks it was given: "  Dati Personali" ends up with three
        // blanks after "Stampa di".
        EXPECT_EQ(QStringLiteral("Stampa di ") + QString::fromLatin1(c.didascalia), f->Caption());
        EXPECT_EQ(QString::fromLatin1(c.titolo), f->Titolo);
        // Order counts in this comparison, so moving a column in the query fails it as surely as
        // renaming one.
        EXPECT_EQ(c.colonne, Colonne(sample.db(), f->PrintSQL));
    }
    forms::Forms::unload<frmPrint>();
}

TEST(TablePrint, SamplesOfANameWithQuotes)
{
    testenv::Scratch scratch;
    bikeroutine::IniFile = scratch.file(QStringLiteral("veloxia.ini"));
    testenv::SampleDb sample;
    const QString nome = QStringLiteral("Passo \"Gavia\" alto");
    // The name is bound as a parameter, so its quotes can't disturb the insert; the query built by
    // the print call is left to cope with them.
    sample.db().Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza], [Quotainiziale], "
                                       "[Quotafinale]) VALUES (?, 17, 1000, 2600)"),
                        {nome});
    // Inserted out of order on purpose: reading back 0, 1.25, 2.5 shows that the print query sorts
    // by distance.
    for (double d : {2.5, 0.0, 1.25})
        sample.db().Execute(QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) "
                                           "VALUES (?, ?, 1500)"),
                            {nome, d});
    TablePrint::MyPrint2Salita(nome);
    frmPrint *f = forms::Forms::find<frmPrint>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Stampa Altimetria ") + nome, f->Caption());
    EXPECT_EQ(nome + QStringLiteral("|Altimetria "), f->Titolo);
    auto rs = sample.db().OpenRecordset(f->PrintSQL, dao::dbOpenSnapshot);
    EXPECT_EQ((QStringList{"Distanza", "Altezza", "Note"}), Colonne(sample.db(), f->PrintSQL));
    QList<double> distanze;
    // EOF() is a method here, which is why the macro of that name is undefined at the top.
    for (; !rs->EOF(); rs->MoveNext())
        distanze << rs->Fields(0).Value().toDouble();
    EXPECT_EQ((QList<double>{0.0, 1.25, 2.5}), distanze);

    // A route's samples come from their own table; the same dialog takes them.
    TablePrint::MyPrint2Percorso(QStringLiteral("Giro del lago"));
    EXPECT_EQ(f, forms::Forms::find<frmPrint>());
    EXPECT_TRUE(f->PrintSQL.contains(QStringLiteral("[CampioniPercorsi]")));
    // PrintSQL is read again because the second call has replaced the query of the climb.
    auto giro = sample.db().OpenRecordset(f->PrintSQL, dao::dbOpenSnapshot);
    int campioni = 0;
    for (; !giro->EOF(); giro->MoveNext())
        ++campioni;
    EXPECT_EQ(3, campioni);
    forms::Forms::unload<frmPrint>();
}
