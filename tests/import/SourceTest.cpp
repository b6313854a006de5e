#include "import/sources/Source.h"

#include <gtest/gtest.h>

using namespace orv::importing;

TEST(SheetColumnNames, EmptyTitlesAreNamedByTheirColumn) {
    const Row titles{Value::text(QStringLiteral(" Katalog ")), Value(), Value::number(2024),
                     Value::text(QStringLiteral("  ")), Value::text(QStringLiteral("Cena s DPH"))};
    EXPECT_EQ(sheetColumnNames(titles),
              (QStringList{QStringLiteral("Katalog"), QStringLiteral("F2"), QStringLiteral("2024"),
                           QStringLiteral("F4"), QStringLiteral("Cena s DPH")}));
    EXPECT_TRUE(sheetColumnNames(Row{}).isEmpty());
}
