' Drives Brelix.KwFile as the player does: created by its ProgID, the eight
' properties put in the player's order and types, then Run.
'   cscript //nologo kwfile.vbs HttpServer LocalFile [HoldFile]
' With HoldFile, the script waits while that file exists (at most a minute),
' so that the workers can finish in this process. Wine 8's cscript has no
' WScript.Sleep (it fails, and the wait would end at once), so the wait runs
' on the clock. Wine's cscript reports
' nothing of an uncaught error, so every step is checked here and the last
' line, "OK", is what the caller judges by.
Option Explicit
On Error Resume Next

Sub Check(what)
    If Err.Number <> 0 Then
        WScript.Echo "FAILED " & what & ": 0x" & Hex(Err.Number) & " " & Err.Description
        WScript.Quit 1
    End If
End Sub

' Seconds since start by the clock, which goes back to 0 at midnight.
Function Seconds(start)
    Seconds = Timer - start
    If Seconds < 0 Then Seconds = Seconds + 86400
End Function

Dim args, kw, fso, start
Set args = WScript.Arguments

' Made first: no library loads in this process while the workers run.
Set fso = CreateObject("Scripting.FileSystemObject") : Check "FileSystemObject"
Set kw = CreateObject("Brelix.KwFile") : Check "CreateObject"
kw.HttpServer = args(0) : Check "HttpServer"
kw.UserName = "tunavo" : Check "UserName"
kw.Password = "http-pw" : Check "Password"
kw.ProgramID = "TNV" : Check "ProgramID"
kw.FailIfExists = False : Check "FailIfExists"
kw.LocalFile = args(1) : Check "LocalFile"
kw.Passive = CInt(1) : Check "Passive"
kw.TransferType = CInt(0) : Check "TransferType"
kw.Run : Check "Run"
Set kw = Nothing : Check "Release"

If args.Count > 2 Then
    start = Timer
    Do While fso.FileExists(args(2)) And Seconds(start) < 60
    Loop
End If
WScript.Echo "OK"
