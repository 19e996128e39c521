@ECHO OFF
REM The nightly bulletin run of zam.exe.  The Task Scheduler starts it at ten
REM past three every night after this one command, given once in a command
REM prompt of the user who owns the bulletins:
REM
REM   schtasks /Create /TN "Zamrite nightly" /TR C:\ZAM\NIGHTLY.BAT /SC DAILY /ST 03:10
REM
REM Notepad saves this file as UTF-8, and the console reads it in its own
REM code page: CHCP 65001 makes that UTF-8 too, so that a GTPATH that is not
REM ASCII (C:\Böard\GT) arrives whole.
CHCP 65001 >NUL
SET GTPATH=C:\GT
REM -q leaves the final screen out of the log: one summary line a night, and
REM the reason for any bulletin that could not be written.
C:\ZAM\zam.exe -q >> C:\ZAM\ZAM.LOG 2>&1
IF ERRORLEVEL 1 ECHO zam.exe failed with code %ERRORLEVEL% >> C:\ZAM\ZAM.LOG
