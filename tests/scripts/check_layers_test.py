#!/usr/bin/env python3
"""scripts/check_layers.py accepts a tree that keeps its layers and rejects each way of crossing them."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import check_layers  # noqa: E402
from tree_fixture import check_tree  # noqa: E402

# A small tree that keeps every rule: the app includes the bridge's public header and its own files, core modules
# include their own layer one way and the layers below.
CLEAN = {
    "app/bridge/CoreValues.h": '#include "minutari_core.hpp"\n#include "bridge/generated/minutari_core.hpp"\n',
    "app/library/Catalog.cpp": '#include "app/library/Catalog.h"\n#include "app/bridge/CoreValues.h"\n',
    "app/library/Catalog.h": '#include <QObject>\n',
    "bridge/generated/minutari_core.hpp": '#include "bridge/include/minutari_core.h"\n',
    "bridge/include/minutari_core.h": '',
    "bridge/handles.hpp": '#include "core/interface/meetings.hpp"\n',
    "core/errors.hpp": '',
    "core/models/catalog.hpp": '#include "core/errors.hpp"\n#include "../engines/loader.hpp"\n',
    "core/engines/loader.hpp": '#include "core/errors.hpp"\n',
    "core/db/db.hpp": '#include "core/models/catalog.hpp"\n#include "row.hpp"\n',
    "core/db/row.hpp": '#include "../errors.hpp"\n',
    "core/interface/meetings.hpp": '#include "core/db/db.hpp"\n',
}


def problems(changes):
    return check_tree(check_layers.check, {**CLEAN, **changes})


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_its_layers_passes(self):
        self.assertEqual(problems({}), [])

    def test_each_crossing_is_reported_where_it_is_written(self):
        cases = [
            ("upward include by root path", {"core/db/db.hpp": '#include "core/interface/meetings.hpp"\n'},
             "core/db/db.hpp:1: core/interface/meetings.hpp: db is below interface"),
            ("upward include by relative path", {"core/db/db.hpp": '#include "../interface/meetings.hpp"\n'},
             "core/db/db.hpp:1: ../interface/meetings.hpp: db is below interface"),
            ("the core including the bridge", {"core/db/row.hpp": '#include "../../bridge/handles.hpp"\n'},
             "core/db/row.hpp:1: ../../bridge/handles.hpp: the core never includes what is built on it"),
            ("the app including the core", {"app/library/Catalog.h": '#include "core/db/db.hpp"\n'},
             "app/library/Catalog.h:1: core/db/db.hpp: the application reaches the core only through the bridge"),
            ("the app including the core by relative path",
             {"app/library/Catalog.h": '#include "../../core/db/row.hpp"\n'},
             "app/library/Catalog.h:1: ../../core/db/row.hpp: the application reaches the core only"),
            ("the app including the bridge's internals", {"app/library/Catalog.h": '#include "bridge/handles.hpp"\n'},
             "app/library/Catalog.h:1: bridge/handles.hpp: the bridge's internals are its own"),
            ("the app including the bridge's header outside its side of the bridge",
             {"app/library/Catalog.h": '#include "minutari_core.hpp"\n'},
             "app/library/Catalog.h:1: minutari_core.hpp: only app/bridge/ includes the bridge's header"),
            ("two modules of one layer both ways",
             {"core/engines/loader.hpp": '#include "core/models/catalog.hpp"\n'},
             "core modules engines, models include each other"),
            ("files of one module in a circle", {"core/db/row.hpp": '#include "db.hpp"\n'},
             "core/db/db.hpp: these files include each other: core/db/db.hpp ↔ core/db/row.hpp"),
            ("app files in a circle", {"app/library/Catalog.h": '#include "Catalog.cpp"\n'},
             "app/library/Catalog.cpp: these files include each other: app/library/Catalog.cpp ↔ app/library/Catalog.h"),
            ("a file including itself", {"core/errors.hpp": '#include "errors.hpp"\n'},
             "core/errors.hpp: these files include each other: core/errors.hpp"),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                found = problems(changes)
                self.assertTrue(any(problem.startswith(expected) for problem in found), found)


if __name__ == "__main__":
    unittest.main()
