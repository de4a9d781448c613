// The up-front check of a package that carries its digest: every byte the
// run will read from the setup program is read once and compared before the
// installation writes anything, so that a damaged or cut download is
// reported as such rather than as a damaged file of the product.
#pragma once

// True when the package has no digest or its first file matches it (further
// volumes are checked as the archive opens them). Otherwise false with the
// error recorded: kErrorPackageDamaged naming the file, or nothing of its own
// when a cancel was requested meanwhile (the caller honours it). Progress goes
// from 0 to 100 as the file is read.
bool CheckPackageDigest();

// After a load that failed because the package no longer matches its digest
// (g_package.damage): records kErrorPackageDamaged naming the setup program,
// logs why and, unless the run is silent, shows the message in place of the
// load's own.
void ReportDamagedPackage();
