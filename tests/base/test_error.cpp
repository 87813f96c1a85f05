/*
 * Throws a sample error and some standard exceptions, and checks the type name and source
 * locations that can be reported for each without giving away the message.
 */
#include "base/error.h"

#include <QtTest>

namespace {
VELDRAN_DECLARE_ERROR(SampleError, veldran::Error);
// A named function of its own, so the test can look for that name in the recorded location.
void throw_sample() { throw SampleError("secret user text"); }
}  // namespace

class ErrorTest : public QObject {
    Q_OBJECT
private slots:
    void records_where_it_was_thrown()
    {
        try {
            throw_sample();
            QFAIL("no throw");
        } catch (const std::exception &error) {
            // The name comes without its namespace, though the class sits in an unnamed one.
            QCOMPARE(QString::fromStdString(veldran::error_type_name(error)), QStringLiteral("SampleError"));
            const auto locations = veldran::error_locations(error);
            QCOMPARE(locations.size(), size_t(1));
            QCOMPARE(QString::fromStdString(locations[0].file), QStringLiteral("test_error.cpp"));
            QVERIFY(QString::fromStdString(locations[0].function).contains(QStringLiteral("throw_sample")));
            QVERIFY(locations[0].line > 0);
            // The report parts never carry the message.
            QVERIFY(!QString::fromStdString(locations[0].function).contains(QStringLiteral("secret")));
        }
    }

    void foreign_exceptions_get_python_names()
    {
        QCOMPARE(QString::fromStdString(veldran::error_type_name(std::out_of_range("x"))),
                 QStringLiteral("IndexError"));
        QCOMPARE(QString::fromStdString(veldran::error_type_name(std::runtime_error("x"))),
                 QStringLiteral("RuntimeError"));
        // A standard exception records no place, so the list is empty rather than an error.
        QVERIFY(veldran::error_locations(std::runtime_error("x")).empty());
    }
};

QTEST_GUILESS_MAIN(ErrorTest)
#include "test_error.moc"
