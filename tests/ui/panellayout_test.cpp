#include <QSet>
#include <QtTest>

#include "ui/Unitpelmora.h"
#include "tests/support/windowfixture.h"

// Every group, control and label of the settings panel at its place and size, in pixels inside
// its group (the groups inside the panel pnl1).
using namespace pelmora;
using namespace pelmora::testing;

class PanelLayoutTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

    struct Place {
        const char* group;
        const char* name;
        QRect geometry;
    };
    static inline const Place kPanel[] = {
        {"pnl1", "grp1", {17, 22, 329, 145}},
        {"pnl1", "grpreci", {17, 190, 329, 73}},
        {"pnl1", "grp2", {366, 22, 329, 110}},
        {"pnl1", "grp3", {366, 153, 329, 110}},
        {"pnl1", "grp4", {713, 22, 353, 339}},
        {"pnl1", "grp5", {17, 286, 678, 75}},

        {"grp1", "lbl1", {16, 38, 70, 16}},
        {"grp1", "edtdizhi", {88, 34, 225, 21}},
        {"grp1", "lbl2", {16, 75, 70, 16}},
        {"grp1", "edtgaodu", {88, 71, 65, 21}},
        {"grp1", "lbl3", {176, 75, 70, 16}},
        {"grp1", "edtguanjianzi", {248, 71, 65, 21}},
        {"grp1", "lbl4", {16, 111, 70, 16}},
        {"grp1", "edtguanjianzise", {88, 107, 65, 21}},
        {"grp1", "lbl5", {176, 111, 70, 16}},
        {"grp1", "edtsexi", {248, 107, 65, 21}},

        {"grpreci", "edtreci", {16, 34, 266, 21}},
        {"grpreci", "edtrecise", {292, 34, 21, 21}},

        {"grp2", "lbl7", {16, 38, 41, 16}},
        {"grp2", "edtwenbenkuan", {59, 34, 50, 21}},
        {"grp2", "lbl8", {118, 38, 34, 16}},
        {"grp2", "edtwenbense", {154, 34, 50, 21}},
        {"grp2", "lbl10", {16, 75, 41, 16}},
        {"grp2", "edtwenbenbeijing", {59, 71, 145, 21}},
        {"grp2", "lbl9", {215, 38, 46, 16}},
        {"grp2", "cbbxiankuan", {263, 34, 50, 21}},
        {"grp2", "lbl16", {215, 75, 46, 16}},
        {"grp2", "edtwenbentukuan", {263, 71, 50, 21}},

        {"grp3", "lbl6", {16, 34, 41, 16}},
        {"grp3", "edtanniukuan", {59, 30, 50, 21}},
        {"grp3", "lbl12", {215, 34, 46, 16}},
        {"grp3", "edtwenzise", {263, 30, 50, 21}},
        {"grp3", "lbl13", {16, 69, 41, 16}},
        {"grp3", "edtanniubeijing", {59, 65, 254, 21}},
        {"grp3", "lbl11", {118, 34, 34, 16}},
        {"grp3", "edtanniuwenzi", {154, 30, 50, 21}},

        {"grp4", "mmozidingyi", {16, 69, 321, 257}},
        {"grp4", "lbl17", {16, 39, 33, 16}},
        {"grp4", "edtzidingyikuan", {51, 35, 50, 21}},
        {"grp4", "lbl18", {118, 39, 34, 16}},
        {"grp4", "edtzidingyigao", {154, 35, 50, 21}},

        {"grp5", "lbl14", {16, 39, 41, 16}},
        {"grp5", "edtyoubianju", {59, 35, 50, 21}},
        {"grp5", "lbl15", {118, 39, 44, 16}},
        {"grp5", "edtdingbianju", {164, 35, 50, 21}},
        {"grp5", "btntiaoshi", {236, 26, 80, 35}},
        {"grp5", "btntiqu", {554, 26, 108, 35}},
        {"grp5", "btnpelmora", {440, 26, 108, 35}},
        {"grp5", "chkxiandai", {326, 35, 108, 21}},
    };

private slots:
    void init() { QVERIFY(fixture_.open()); }
    void cleanup() { fixture_.tearDown(); }

    void everyPartSitsAtItsPlace_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        for (const Place& place : kPanel)
            QTest::newRow(place.name) << QString::fromLatin1(place.group) << QString::fromLatin1(place.name) << place.geometry;
    }
    void everyPartSitsAtItsPlace() {
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QWidget& part = fixture_.field(name.toStdString());
        QCOMPARE(part.parentWidget()->objectName(), group);
        QCOMPARE(part.geometry(), geometry);
    }

    // Each group holds its parts inside its frame, none over another.
    void everyGroupHoldsItsPartsApart_data() {
        QTest::addColumn<QString>("group");
        for (const Place& place : kPanel)
            if (qstrcmp(place.group, "pnl1") == 0) QTest::newRow(place.name) << QString::fromLatin1(place.name);
    }
    void everyGroupHoldsItsPartsApart() {
        QFETCH(QString, group);
        const QWidget& box = fixture_.field(group.toStdString());
        const QList<QWidget*> inside = box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(!inside.isEmpty());
        for (const QWidget* widget : inside) {
            QVERIFY2(box.rect().contains(widget->geometry()), qPrintable(widget->objectName()));
            for (const QWidget* other : inside) {
                const bool overlap = widget != other && widget->geometry().intersects(other->geometry());
                QVERIFY2(!overlap, qPrintable(widget->objectName() + " overlaps " + other->objectName()));
            }
        }
    }

    // The places hold in the window's own pixels whatever the screen's scale.
    void windowIsAtTheScreensScale() {
        const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(fixture_.window().devicePixelRatio(), scale);
    }

    // A part added to the panel without a place in the table would go unchecked.
    void thePanelHoldsNothingElse() {
        QSet<QString> placed;
        QSet<QString> groups;
        for (const Place& place : kPanel) {
            placed << QString::fromLatin1(place.name);
            groups << QString::fromLatin1(place.group);
        }
        QSet<QString> found;
        for (const QString& group : groups) {
            for (const QWidget* part : fixture_.field(group.toStdString()).findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!part->objectName().startsWith(QStringLiteral("qt_"))) found << part->objectName();
        }
        QCOMPARE(found, placed);
    }
};

QTEST_MAIN(PanelLayoutTest)
#include "panellayout_test.moc"
