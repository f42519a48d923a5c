// A test's own copy of one of the fonts' call tables, in place while it lives:
// the test changes the entries it answers itself, and the table in place
// before comes back at the end.
#pragma once

template <typename Table, const Table *&Installed>
struct TableOverride {
    Table Calls = *Installed;
    const Table *Previous = Installed;

    TableOverride() { Installed = &Calls; }
    ~TableOverride() { Installed = Previous; }
    TableOverride(const TableOverride &) = delete;
    TableOverride &operator=(const TableOverride &) = delete;
};
