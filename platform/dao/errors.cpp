/*
 * Turns an error number into the Italian message the user reads and wraps both in the exception
 * the rest of the library throws. The number picks a template, and the caller's detail, such as a
 * path or a field name, fills its marker. One constructor builds its message this way under the
 * source "DAO"; the other takes a finished description and never consults the table.
 */
#include "platform/dao/dao.h"
#include "platform/dao/swap.h"

namespace dao {

// Never fails: an unlisted number still gets a text. The detail is dropped where the template has
// no marker, and an empty one leaves a pair of empty quotes in the message.
QString ErrorText(int number, const QString &detail)
{
    QString t;
    switch (number) {
    case errInvalidArgument: t = QStringLiteral("Argomento non valido."); break;
    case errUpdateWithoutEdit: t = QStringLiteral("Aggiornamento o annullamento senza AddNew o Edit."); break;
    case errNoCurrentRecord: t = QStringLiteral("Nessun record corrente."); break;
    case errDuplicateKey:
        t = QStringLiteral("Impossibile apportare le modifiche richieste: si creerebbero valori duplicati "
                           "nell'indice, nella chiave primaria o nella relazione.");
        break;
    case errFileNotFound: t = QStringLiteral("Impossibile trovare il file '%1'."); break;
    case errNotUpdatable: t = QStringLiteral("Impossibile aggiornare. Il database o l'oggetto è di sola lettura."); break;
    case errWrongPassword: t = QStringLiteral("Password non valida."); break;
    case errNoTransaction: t = QStringLiteral("Conferma o annullamento di una transazione mai iniziata."); break;
    // Compaction throws this when the folder of the destination does not exist, with the
    // destination as the detail.
    case errInvalidPath: t = QStringLiteral("'%1' non è un percorso valido per un file di database."); break;
    case errFileInUse: t = QStringLiteral("Impossibile utilizzare '%1': il file è già in uso."); break;
    // Compaction names the source here when its integrity check fails, but the destination when
    // the fresh copy does not pass.
    case errCorrupt: t = QStringLiteral("Impossibile leggere il database '%1': il file potrebbe essere danneggiato."); break;
    // Also covers a backup copy that could not be written and a failed rename during a swap; the
    // detail tells which file was meant.
    case errReadOnlyFile:
        t = QStringLiteral("Impossibile aprire il file '%1' in scrittura: il file è di sola lettura "
                           "o mancano i permessi.");
        break;
    case errUnknownName: t = QStringLiteral("Nome di campo sconosciuto: '%1'."); break;
    case errSyntax: t = QStringLiteral("Errore di sintassi nell'espressione della query: '%1'."); break;
    case errTableNotFound: t = QStringLiteral("Impossibile trovare la tabella o la query '%1'."); break;
    case errInvalidBookmark: t = QStringLiteral("Segnalibro non valido."); break;
    case errFieldTooSmall: t = QStringLiteral("Il campo '%1' è troppo piccolo per i dati che si desidera aggiungere."); break;
    case errFieldNotUpdatable: t = QStringLiteral("Il campo '%1' non può essere aggiornato."); break;
    case errRecordDeleted: t = QStringLiteral("Il record è stato eliminato."); break;
    case errRelatedRecordRequired:
        t = QStringLiteral("Impossibile aggiungere o modificare il record: manca il record correlato "
                           "nella tabella principale.");
        break;
    case errDatabaseExists: t = QStringLiteral("Il database '%1' esiste già."); break;
    case errInvalidOperation: t = QStringLiteral("Operazione non valida."); break;
    case errNotSupported: t = QStringLiteral("Operazione non supportata per questo tipo di oggetto."); break;
    case errItemNotFound: t = QStringLiteral("Elemento non trovato nell'insieme: '%1'."); break;
    case errRequiredField: t = QStringLiteral("Il campo '%1' non può contenere un valore Null."); break;
    case errNotADatabase: t = QStringLiteral("Formato di database non riconosciuto: '%1'."); break;
    case errNumericOverflow: t = QStringLiteral("Overflow di campo numerico: '%1'."); break;
    case errObjectClosed: t = QStringLiteral("Oggetto non valido o non più impostato."); break;
    case errConversion: t = QStringLiteral("Errore di conversione del tipo di dati: '%1'."); break;
    case errTypeMismatchInCriteria: t = QStringLiteral("Tipo di dati non corrispondente nell'espressione criterio."); break;
    case errInterruptedSave:
        t = QStringLiteral("Impossibile aprire il database '%1' in sola lettura: un salvataggio interrotto "
                           "deve prima essere annullato aprendo il file in lettura e scrittura.");
        break;
    case errNewerFormat:
        t = QStringLiteral("Il database '%1' è stato creato da una versione più recente del programma.");
        break;
    case errTextAfterStatement: t = QStringLiteral("Trovati caratteri dopo la fine dell'istruzione SQL."); break;
    // Bare numbers share the switch with the named constants, so a constant given one of these
    // values would stop the build as a duplicate label.
    case 3065: t = QStringLiteral("Impossibile eseguire una query di selezione."); break;
    case 3010: t = QStringLiteral("La tabella '%1' esiste già."); break;
    case 3026: t = QStringLiteral("Spazio su disco insufficiente."); break;
    // Sync failures in maintenance do not come through here: they already hold a full explanation
    // and use the constructor with three arguments.
    case errDiskIo: t = QStringLiteral("Errore del disco durante la scrittura del file '%1'."); break;
    case 3050: t = QStringLiteral("Impossibile bloccare il file '%1'."); break;
    default:
        // The number is joined in before the detail is filled in: 3999 with detail x gives "Errore
        // del motore di database 3999: 'x'."
        t = QStringLiteral("Errore del motore di database ") + QString::number(number) + QStringLiteral(": '%1'.");
        break;
    }
    // QString::arg warns at run time when no marker is left, hence the test. A single pass also
    // means that a "%1" inside the detail itself stays as it is.
    if (t.contains(QLatin1String("%1")))
        t = t.arg(detail);
    return t;
}

// The string is only the detail for the template; a whole sentence passed here would end up quoted
// inside another message, or be lost.
Error::Error(int number, const QString &detail)
    : vb::Error(number, ErrorText(number, detail), QStringLiteral("DAO"))
{
}

// The description is kept word for word, and nothing checks that it agrees with the number.
Error::Error(int number, const QString &description, const QString &source)
    : vb::Error(number, description, source)
{
}

} // namespace dao
