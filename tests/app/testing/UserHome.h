#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace minutari::test {

// The environment of a `minutari` started as a user whose home, data, settings and cache folders all lie in
// `home`, on the X11 display of the tests. Nothing reaches the public model hosts: a test that wants models
// serves them itself.
QProcessEnvironment environmentInHome(const QString& home);

}  // namespace minutari::test
