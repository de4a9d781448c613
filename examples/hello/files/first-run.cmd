@echo off
rem Run once at the end of the installation, from the installation folder:
rem leaves a note there that the product is ready.
echo Hello Kestrel is ready.> "%~dp0first-run.txt"
