// Registration and late binding of the control library built beside the tests.
#include "platform/com/PropertyBag.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/vb/vb.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QMetaMethod>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
const QString kProgID = QStringLiteral("Gridpress.tykTPrt");
const QString kClsid = QStringLiteral("{70DA4F60-C741-46A3-9C8A-3CFC80B797D3}");
// Class of the property page, which the test creates through the library's own factory rather than
// by a program id.
const QString kClsidPagina = QStringLiteral("{FD783274-E42C-4CCD-952A-F9CD36E2AF0A}");
QString Libreria() { return QDir(testenv::binDir()).filePath(QStringLiteral("libgridpress.so")); }
} // namespace

// The order matters throughout: the first creation must fail because nothing is registered,
// everything up to the unregistration relies on the entries written by RegisterLibrary, and the
// last checks need them gone again.
TEST(Com, RegisterCreateByProgIdAndUnregister)
{
    ASSERT_TRUE(QFileInfo::exists(Libreria()));
    EXPECT_THROW(com::CreateObject(kProgID), vb::Error);   // not registered yet

    ASSERT_TRUE(com::RegisterLibrary(Libreria()));
    EXPECT_TRUE(com::IsRegistered(kProgID));
    EXPECT_EQ(kClsid, com::ClsidFromProgID(kProgID));
    // Both sides are made canonical, so a symbolic link or a relative part in either path cannot
    // make the same file look different.
    EXPECT_EQ(QFileInfo(Libreria()).canonicalFilePath(), QFileInfo(com::InprocServer(kClsid)).canonicalFilePath());
    EXPECT_EQ(QStringLiteral("Apartment"), com::ClassValue(kClsid, QStringLiteral("ThreadingModel")));
    // The value is stored as decimal text, so 0x24591 is compared as "148881".
    EXPECT_EQ(QString::number(0x24591), com::ClassValue(kClsid, QStringLiteral("MiscStatus")));

    QWidget host;
    // The host becomes the QObject parent and so the owner. The explicit delete further down takes
    // the control out of the host's children, so it is not destroyed twice.
    QObject *c = com::CreateObject(kProgID, &host);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(&host, c->parent());
    // Reached by name only, as a host reaches it by dispatch.
    EXPECT_EQ(QStringLiteral("Pag. "), c->property("PageNumberText").toString());
    EXPECT_FLOAT_EQ(15.0f, c->property("MarginTop").toFloat());
    // setProperty returns true only for a property declared in the meta-object; a name it does not
    // know would become a dynamic property and return false.
    EXPECT_TRUE(c->setProperty("FootText", QStringLiteral("Veloxia 2.0")));
    EXPECT_EQ(QStringLiteral("Veloxia 2.0"), c->property("FootText").toString());
    const QMetaObject *mo = c->metaObject();
    // Lookup is by exact text, hence the normalized signature; an absent method gives -1, and the
    // message then names it.
    for (const char *m : {"StartPreviewSQL(dao::Database*,QString,QString)", "StartPreviewRecordset(dao::Recordset*,QString)",
                          "DialogPrtFont()", "DialogSetPrinter()", "MyPropertyChanged(QString)", "ViewAboutBox()"})
        EXPECT_GE(mo->indexOfMethod(QMetaObject::normalizedSignature(m)), 0) << m;
    for (const char *s : {"NewPageStart(int,bool*)", "NewPageEnd(int,bool*)", "PrintRequest(bool*)",
                          "CancelWork(bool*)", "EndPrint(bool*)"})
        EXPECT_GE(mo->indexOfSignal(QMetaObject::normalizedSignature(s)), 0) << s;
    // The library may be unloaded only when none of its objects is alive.
    QLibrary lib(com::InprocServer(kClsid));
    auto puoScaricare = reinterpret_cast<com::DllCanUnloadNowFn>(lib.resolve("DllCanUnloadNow"));
    ASSERT_NE(nullptr, puoScaricare);
    EXPECT_EQ(com::S_FALSE, puoScaricare());
    delete c;
    EXPECT_EQ(com::S_OK, puoScaricare());
    // A property page alive holds the library as a control does.
    auto classe = reinterpret_cast<com::DllGetClassObjectFn>(lib.resolve("DllGetClassObject"));
    com::ClassFactory *f = nullptr;
    // The temporary from toUtf8 lives until the end of the full expression, long enough for the
    // call that reads its characters.
    ASSERT_EQ(com::S_OK, classe(kClsidPagina.toUtf8().constData(), &f));
    QObject *pagina = f->CreateInstance(&host);
    ASSERT_NE(nullptr, pagina);
    EXPECT_EQ(QStringLiteral("ppMain"), pagina->objectName());
    EXPECT_EQ(com::S_FALSE, puoScaricare());
    delete pagina;
    EXPECT_EQ(com::S_OK, puoScaricare());

    // The page is registered as a class of the library and listed as the control's page;
    // the toolbox bitmap named by the registration is in the library.
    EXPECT_EQ(QFileInfo(Libreria()).canonicalFilePath(),
              QFileInfo(com::InprocServer(kClsidPagina)).canonicalFilePath());
    EXPECT_EQ(QStringLiteral("Apartment"), com::ClassValue(kClsidPagina, QStringLiteral("ThreadingModel")));
    EXPECT_EQ(kClsidPagina, com::ClassValue(kClsid, QStringLiteral("PropertyPages")));
    const QString bitmap = com::ClassValue(kClsid, QStringLiteral("ToolboxBitmap32"));
    // The value ends with a comma and the resource number, the same 30000 passed to the bitmap
    // function below.
    EXPECT_TRUE(bitmap.endsWith(QStringLiteral(",30000"))) << bitmap.toStdString();
    using Risorsa = QImage (*)(int);
    // A C++ function is exported under its mangled name, here gridpress::RisorsaBitmap(int). The
    // name does not carry the return type, so the alias Risorsa has to match the real function by
    // hand.
    auto risorsa = reinterpret_cast<Risorsa>(lib.resolve("_ZN9gridpress13RisorsaBitmapEi"));
    ASSERT_NE(nullptr, risorsa);
    const QImage img = risorsa(30000);
    EXPECT_EQ(QSize(16, 15), img.size());
    EXPECT_EQ(24, img.bitPlaneCount());
    EXPECT_TRUE(risorsa(30001).isNull());

    // An unknown class is refused.
    f = nullptr;
    EXPECT_EQ(com::CLASS_E_CLASSNOTAVAILABLE, classe("{00000000-0000-0000-0000-000000000000}", &f));
    EXPECT_EQ(nullptr, f);

    ASSERT_TRUE(com::UnregisterLibrary(Libreria()));
    EXPECT_FALSE(com::IsRegistered(kProgID));
    EXPECT_TRUE(com::ClsidFromProgID(kProgID).isEmpty());
}

TEST(Com, PropertyBagStoresOnlyWhatDiffersFromTheDefault)
{
    com::PropertyBag bag;
    // A float is compared with an integer default: 15.0 equals 15 in value, so the key is not
    // stored and is missing from the list below.
    bag.WriteProperty(QStringLiteral("MarginTop"), 15.0f, 15);
    bag.WriteProperty(QStringLiteral("FontName"), QStringLiteral("Arial"), QStringLiteral("Times New Roman"));
    bag.WriteProperty(QStringLiteral("FootText"), QStringLiteral("x"), QString());
    EXPECT_EQ((QStringList{"FontName", "FootText"}), bag.keys());
    // Names are looked up without regard to case: "fontname" finds the value written as
    // "FontName", not the fallback "y".
    EXPECT_EQ(QStringLiteral("Arial"), bag.ReadProperty(QStringLiteral("fontname"), QStringLiteral("y")).toString());
    EXPECT_EQ(7, bag.ReadProperty(QStringLiteral("Assente"), 7).toInt());
    // Writing the default again drops the key.
    bag.WriteProperty(QStringLiteral("FontName"), QStringLiteral("Times New Roman"), QStringLiteral("Times New Roman"));
    EXPECT_EQ(QStringList{"FootText"}, bag.keys());
}
