#include "listrow.h"
#include "ventilation.h"

#include <QtTest>

// The date and time texts of a list row.
class TestListRow : public QObject
{
    Q_OBJECT

private slots:
    void dateAndTimeTexts_data();
    void dateAndTimeTexts();
};

void TestListRow::dateAndTimeTexts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("timeText");

    QTest::newRow("two digits each") << QDate(2024, 11, 25) << QTime(14, 37) << "25/11/24"
                                     << "14:37";
    QTest::newRow("leading zeros") << QDate(2003, 2, 5) << QTime(7, 4) << "05/02/03"
                                   << "07:04";
    QTest::newRow("first of the header's years") << QDate(2000, 1, 1) << QTime(0, 0) << "01/01/00"
                                                 << "00:00";
    QTest::newRow("last of the header's years") << QDate(2255, 12, 31) << QTime(23, 59) << "31/12/55"
                                                << "23:59";
    QTest::newRow("day and month not in the calendar") << QDate(2024, 13, 1) << QTime(24, 0) << ""
                                                       << "";
    QTest::newRow("none") << QDate() << QTime() << ""
                          << "";
}

void TestListRow::dateAndTimeTexts()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    Ventilation ventilation;
    ventilation.date = date;
    ventilation.time = time;
    const ListRow row = listRowOf(ventilation);
    QTEST(row.date, "dateText");
    QTEST(row.time, "timeText");
}

QTEST_GUILESS_MAIN(TestListRow)
#include "tst_listrow.moc"
