// A family the machine lacks, aliased through fontconfig, is drawn with the first preferred face
// that fontconfig has, whatever characters its name holds, and without Qt's own substitutes.

#include "platform/linux/FontconfigAlias.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class FontconfigAliasTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void drawsTheFirstPreferredFaceThereIs_data();
    void drawsTheFirstPreferredFaceThereIs();
};

void FontconfigAliasTest::drawsTheFirstPreferredFaceThereIs_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("drawn");
    const QString liberation = QStringLiteral("Liberation Sans");
    const QString dejavu = QStringLiteral("DejaVu Sans");
    QTest::newRow("one face") << QStringLiteral("No Such Face One") << QStringList{liberation}
                              << liberation;
    QTest::newRow("first one missing")
        << QStringLiteral("No Such Face Two")
        << QStringList{QStringLiteral("No Such Face Either"), liberation} << liberation;
    QTest::newRow("order kept") << QStringLiteral("No Such Face Three")
                                << QStringList{liberation, dejavu} << liberation;
    // The previous row's two faces, swapped. Both are installed, so an alias that ignored the
    // order would fail one of the two rows.
    QTest::newRow("other order") << QStringLiteral("No Such Face Four")
                                 << QStringList{dejavu, liberation} << dejavu;
    // Fontconfig's configuration is XML: a name put there unescaped would be read as markup.
    QTest::newRow("markup in names")
        << QStringLiteral("No <Such> & \"Face\"") << QStringList{liberation} << liberation;
}

void FontconfigAliasTest::drawsTheFirstPreferredFaceThereIs() {
    QFETCH(QString, family);
    QFETCH(QStringList, preferred);
    QFETCH(QString, drawn);
    const QStringList known = QFontDatabase::families();
    if (!known.contains(QStringLiteral("Liberation Sans")) ||
        !known.contains(QStringLiteral("DejaVu Sans")))
        QSKIP("needs Liberation Sans and DejaVu Sans (scripts/setup installs them)");
    // If the machine had this family, it would be drawn as itself and the alias would go untested.
    QVERIFY(!known.contains(family));

    QVERIFY(AddFontconfigAlias(family, preferred));
    QVERIFY(AddFontconfigAlias(family, preferred)); // again: nothing more to do
    QVERIFY(QFont::substitutes(family).isEmpty());
    QFont font(family);
    font.setPixelSize(11);
    // QFontInfo gives the face that was matched; QFont::family() would only repeat the name asked
    // for.
    QCOMPARE(QFontInfo(font).family(), drawn);
}

QTEST_MAIN(FontconfigAliasTest)
#include "test_fontconfig_alias.moc"
