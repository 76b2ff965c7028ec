// SPDX-License-Identifier: MIT
#include "toolkit/NumberConversion.h"
#include "support/TestMain.h"

#include <limits>

// Checks the two conversions that turn numbers and typed text into integers: roundToInt16, which
// rounds halves to even and clamps to the 16-bit range, and lenientFloor, which reads as much of a
// leading decimal number as it can and rounds down. Each _data method fills a table, and Qt Test
// runs the method of the same name once per row, fetching the columns by name. The last test has
// no table and loops over the non-negative 16-bit range instead.
class NumberConversionTest : public QObject
{
    Q_OBJECT

private slots:
    void roundsHalvesToEvenWithin16Bits_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole") << 7.0f << 7;
        QTest::newRow("10.5 to even 10") << 10.5f << 10;
        QTest::newRow("11.5 to even 12") << 11.5f << 12;
        QTest::newRow("2.5") << 2.5f << 2;
        QTest::newRow("3.5") << 3.5f << 4;
        QTest::newRow("just above half") << 2.5001f << 3;
        QTest::newRow("-0.5 to 0") << -0.5f << 0;
        QTest::newRow("-1.5 to -2") << -1.5f << -2;
        QTest::newRow("-2.5 to -2") << -2.5f << -2;
        QTest::newRow("largest") << 32767.0f << 32767;
        // The even neighbour of 32767.5 is 32768, one past the 16-bit maximum, so rounding alone
        // leaves the range and the clamp has to bring it back. At the other end -32768.5 rounds to
        // -32768, which still fits.
        QTest::newRow("32767.5 rounds out, clamped") << 32767.5f << 32767;
        QTest::newRow("far right") << 1e9f << 32767;
        QTest::newRow("smallest") << -32768.0f << -32768;
        QTest::newRow("-32768.5 to even, in range") << -32768.5f << -32768;
        QTest::newRow("far left") << -1e9f << -32768;
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 32767;
        QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << 0;
    }
    void roundsHalvesToEvenWithin16Bits()
    {
        QFETCH(float, value);
        QFETCH(int, expected);
        QCOMPARE(int(roundToInt16(value)), expected);
    }

    void readsTheLenientNumberAndTakesItsFloor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("digits") << "2" << qint64(2);
        QTest::newRow("leading zero") << "04" << qint64(4);
        QTest::newRow("fraction floors") << "2.9" << qint64(2);
        QTest::newRow("2.7") << "2.7" << qint64(2);
        QTest::newRow("negative fraction floors down") << "-0.5" << qint64(-1);
        QTest::newRow("-2.7") << "-2.7" << qint64(-3);
        QTest::newRow("negative whole") << "-3" << qint64(-3);
        QTest::newRow("-3.0 stays") << "-3.000" << qint64(-3);
        QTest::newRow("plus sign") << "+5" << qint64(5);
        QTest::newRow("trailing letters") << "12abc" << qint64(12);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("period alone") << "." << qint64(0);
        QTest::newRow("period first") << ".5" << qint64(0);
        // The digits before the period may be absent, so this reads as -0.5 and its floor is -1,
        // while ".5" gives 0.
        QTest::newRow("negative period first") << "-.5" << qint64(-1);
        QTest::newRow("digits then period") << "7." << qint64(7);
        QTest::newRow("leading blanks skipped") << "  \t12" << qint64(12);
        QTest::newRow("blank inside ends it") << "1 2" << qint64(1);
        QTest::newRow("blank after sign ends it") << "- 2" << qint64(0);
        QTest::newRow("exponent not read") << "1e3" << qint64(1);
        QTest::newRow("hex prefix not read") << "0x10" << qint64(0);
        QTest::newRow("second period ends it") << "1.2.3" << qint64(1);
        QTest::newRow("comma ends it") << "1,5" << qint64(1);
        QTest::newRow("non-ASCII digits are not digits") << QString::fromUtf8("\u0663") << qint64(0);
        QTest::newRow("fullwidth digit ends it") << QString::fromUtf8("1\uff12") << qint64(1);
        // The double nearest to this text is 3.0, so going through floating point before taking
        // the floor would give 3 instead of 2.
        QTest::newRow("many nines stay below 3") << "2.99999999999999999999999" << qint64(2);
        QTest::newRow("tiny negative fraction") << "-0.0000000000000000000001" << qint64(-1);
        QTest::newRow("beyond 16 bits") << "99999999999" << qint64(99999999999);
        // Saturation is symmetric: both signs stop at LenientNumberLimit in size, and the fraction
        // in the negative row does not push the result one lower.
        QTest::newRow("beyond 64 bits saturates")
            << "123456789012345678901234567890" << LenientNumberLimit;
        QTest::newRow("negative beyond 64 bits saturates")
            << "-123456789012345678901234567890.5" << -LenientNumberLimit;
    }
    void readsTheLenientNumberAndTakesItsFloor()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(lenientFloor(text), expected);
    }

    void givesBackEveryIndexFromItsDecimalForm()
    {
        // These are the indexes a signed 16-bit number can hold, so text written by
        // QString::number reads back unchanged.
        for (int k = 0; k <= 32767; ++k)
            QCOMPARE(lenientFloor(QString::number(k)), qint64(k));
    }
};

QUORVANE_TEST_MAIN(NumberConversionTest)
#include "test_number_conversion.moc"
